// Reference runner for bench/html_bench.cpp: DOMPurify (default configuration) over a jsdom window, on
// every .html file of a folder, one warm-up pass then N timed passes. Prints KEY=VALUE lines: input
// megabytes (UTF-8) per second and the 50th/99th percentile of the time per message.
// Usage: node dompurify_bench.js CORPUS_DIR [passes=5]
'use strict';

const fs = require('fs');
const path = require('path');
const { JSDOM } = require('jsdom');
const createDOMPurify = require('dompurify');

const dir = process.argv[2];
const passes = Math.max(1, parseInt(process.argv[3] || '5', 10));
const files = fs.readdirSync(dir).filter((name) => /\.html?$/.test(name)).sort();
const documents = files.map((name) => fs.readFileSync(path.join(dir, name), 'utf8'));
const bytes = documents.reduce((sum, html) => sum + Buffer.byteLength(html, 'utf8'), 0);

const { window } = new JSDOM('');
const DOMPurify = createDOMPurify(window);

for (const html of documents) DOMPurify.sanitize(html);
const perMessage = [];
let totalMs = 0;
for (let pass = 0; pass < passes; pass++) {
  for (const html of documents) {
    const start = process.hrtime.bigint();
    DOMPurify.sanitize(html);
    const ms = Number(process.hrtime.bigint() - start) / 1e6;
    perMessage.push(ms);
    totalMs += ms;
  }
}
perMessage.sort((a, b) => a - b);
const at = (q) => perMessage[Math.min(perMessage.length - 1, Math.floor(q * perMessage.length))];
const version = (name) => require(path.join(__dirname, 'node_modules', name, 'package.json')).version;
console.log(`FILES=${documents.length}`);
console.log(`MB_PER_S=${((bytes * passes) / 1e6 / (totalMs / 1000)).toFixed(3)}`);
console.log(`P50_MS=${at(0.5).toFixed(3)}`);
console.log(`P99_MS=${at(0.99).toFixed(3)}`);
console.log(`DOMPURIFY=${version('dompurify')}`);
console.log(`JSDOM=${version('jsdom')}`);
console.log(`NODE=${process.version}`);
