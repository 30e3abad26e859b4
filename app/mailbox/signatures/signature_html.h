#pragma once

#include <QString>

// The HTML of an account's signature goes into outgoing mail, so whatever the user pasted (a fragment or a
// whole page) is first put through the mail HTML sanitiser: no scripts, event handlers, frames, forms or
// javascript: links survive. What remains is reduced to the content of its body.

// The pasted HTML made safe and reduced to its body's content, trimmed; "" for blank input.
QString cleanSignatureHtml(const QString &html);

// The plain-text form of a signature's HTML: one line per block or table row, cells of a row separated by a
// space, character references decoded once, runs of spaces collapsed, empty lines dropped.
QString signatureTextFromHtml(const QString &html);
