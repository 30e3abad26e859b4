// HTML sanitiser benchmark: MailHtmlProcessor (the whole reader pipeline: allowlist sanitiser, tracker
// removal, remote-image placeholders) and HtmlSanitizer alone over the HTML mail corpus, against DOMPurify
// with jsdom under Node (bench/node/dompurify_bench.js) on the same files with the same measure:
// input megabytes (UTF-8) per second and the 99th percentile of the time per message.
// Usage: html_bench [passes=5]

#include "bench_table.h"
#include "html_corpus.h"

#include "mail/protocol/html/html_sanitizer.h"
#include "mail/protocol/html/mail_html_processor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Results of one measured function: throughput over all timed passes, plus the median and 99th
// percentile of the time per message in milliseconds.
struct Figures {
    double mbPerSecond = 0;
    double p99Ms = 0;
    double p50Ms = 0;
};

// Takes the samples by value, so sorting leaves the caller's vector as it was, and returns 0 when
// there are none. The index is floor(q * n), clamped to the last element: with 250 samples and q =
// 0.99 it picks index 247.
double percentile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(q * double(values.size())))];
}

// First runs work once over every document without timing it. Then it times each call separately
// over the given number of passes. Throughput divides the bytes handled (bytesPerPass times
// passes) by the sum of the per-call times, not by wall time, so loop overhead is left out: 2 MB
// per pass, 5 passes and 4,000 ms in total give 2.5 MB/s.
Figures measure(const QList<QString> &documents, qint64 bytesPerPass, int passes,
                const std::function<void(const QString &)> &work)
{
    for (const QString &html : documents) // one warm-up pass
        work(html);
    std::vector<double> perMessage;
    double totalMs = 0;
    for (int pass = 0; pass < passes; ++pass) {
        for (const QString &html : documents) {
            QElapsedTimer clock;
            clock.start();
            work(html);
            const double ms = double(clock.nsecsElapsed()) / 1e6;
            perMessage.push_back(ms);
            totalMs += ms;
        }
    }
    Figures out;
    out.mbPerSecond = double(bytesPerPass) * passes / 1e6 / (totalMs / 1000);
    out.p99Ms = percentile(perMessage, 0.99);
    out.p50Ms = percentile(perMessage, 0.5);
    return out;
}

// Turns the KEY=value lines of the node script's output into a map, with each value trimmed. A
// line with no '=' or with '=' as its first character is skipped, and a repeated key keeps its
// last value.
QHash<QString, QString> parseValues(const QByteArray &output)
{
    QHash<QString, QString> values;
    for (const QByteArray &line : output.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            values.insert(QString::fromUtf8(line.left(equals)),
                          QString::fromUtf8(line.mid(equals + 1)).trimmed());
    }
    return values;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Defaults to 5 passes. A value below 1, or an argument that is not a number (toInt gives 0),
    // becomes 1.
    const int passes = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    const QString corpusDir = benchHtmlCorpusDir();
    // Takes only .html and .htm files, sorted by name, so every run reads the corpus in the same
    // order.
    const QStringList files = QDir(corpusDir).entryList({QStringLiteral("*.html"), QStringLiteral("*.htm")},
                                                        QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        std::fprintf(stderr, "no HTML files in %s\n", qPrintable(corpusDir));
        return 1;
    }
    QList<QString> documents;
    qint64 bytes = 0;
    for (const QString &name : files) {
        QFile file(corpusDir + QLatin1Char('/') + name);
        // An unreadable file is skipped and its size is not added to bytes, so the throughput
        // counts only the documents that are timed.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray data = file.readAll();
        bytes += data.size();
        documents << QString::fromUtf8(data);
    }
    std::printf("corpus: %s, %lld files, %.2f MB, %d passes\n", qPrintable(corpusDir),
                static_cast<long long>(documents.size()), double(bytes) / 1e6, passes);

    const QString blocked = QStringLiteral("Image blocked");
    const Figures processor = measure(documents, bytes, passes, [&](const QString &html) {
        const MailHtmlProcessingResult result = MailHtmlProcessor::process(html, true, blocked, false);
        Q_UNUSED(result);
    });
    // Uses the same documents, byte count and passes as the processor run, so the two MB/s figures
    // can be compared directly.
    const Figures sanitizer = measure(documents, bytes, passes, [](const QString &html) {
        const QString clean = HtmlSanitizer::sanitize(html, true);
        Q_UNUSED(clean);
    });
    std::printf("MailHtmlProcessor::process: %.2f MB/s, p50 %.3f ms, p99 %.3f ms per message\n",
                processor.mbPerSecond, processor.p50Ms, processor.p99Ms);
    std::printf("HtmlSanitizer::sanitize:    %.2f MB/s, p50 %.3f ms, p99 %.3f ms per message\n",
                sanitizer.mbPerSecond, sanitizer.p50Ms, sanitizer.p99Ms);

    // The reference: DOMPurify over jsdom, same files, same passes, same measure (see bench/node).
    const QString script = QStringLiteral(VONTARI_BENCH_NODE_DIR) + QStringLiteral("/dompurify_bench.js");
    QProcess node;
    // Node's stderr goes straight to this process's stderr; only stdout is captured, for
    // parseValues.
    node.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    node.start(QStringLiteral("node"), {script, corpusDir, QString::number(passes)});
    // Waits up to ten minutes. The reference counts as run only when node ends normally with exit
    // code 0.
    const bool ran =
        node.waitForFinished(600000) && node.exitStatus() == QProcess::NormalExit && node.exitCode() == 0;
    const QHash<QString, QString> values = parseValues(node.readAllStandardOutput());
    const double refMbs = values.value(QStringLiteral("MB_PER_S")).toDouble();
    const double refP99 = values.value(QStringLiteral("P99_MS")).toDouble();
    if (ran && refMbs > 0) {
        std::printf("DOMPurify %s + jsdom %s (node %s): %.2f MB/s, p50 %s ms, p99 %.3f ms per message\n",
                    qPrintable(values.value(QStringLiteral("DOMPURIFY"))),
                    qPrintable(values.value(QStringLiteral("JSDOM"))),
                    qPrintable(values.value(QStringLiteral("NODE"))), refMbs,
                    qPrintable(values.value(QStringLiteral("P50_MS"))), refP99);
    } else {
        std::printf(
            "DOMPurify reference not run (node or bench/node/node_modules missing: see scripts/bench)\n");
    }
    // These reference columns check only refMbs, not ran: they show "n/a" whenever no positive
    // throughput was parsed.
    const QString reference =
        refMbs > 0 ? fixed(refMbs, 2) + QStringLiteral(" (DOMPurify)") : QStringLiteral("n/a");
    const QString referenceP99 =
        refMbs > 0 ? fixed(refP99, 3) + QStringLiteral(" (DOMPurify)") : QStringLiteral("n/a");
    // Gives ours divided by theirs with two decimals and an "x", or "-" without a reference: 50
    // MB/s against 20 MB/s gives "2.50x". For MB/s rows above 1 means faster; for p99 rows below 1
    // does.
    auto ratio = [&](double ours, double theirs) {
        return theirs > 0 ? fixed(ours / theirs, 2) + QLatin1Char('x') : QStringLiteral("-");
    };
    printTableRow(QStringLiteral("html: MailHtmlProcessor::process (MB/s)"), fixed(processor.mbPerSecond, 2),
                  reference, ratio(processor.mbPerSecond, refMbs));
    printTableRow(QStringLiteral("html: MailHtmlProcessor::process p99 (ms/msg)"), fixed(processor.p99Ms, 3),
                  referenceP99, ratio(processor.p99Ms, refP99));
    printTableRow(QStringLiteral("html: HtmlSanitizer::sanitize alone (MB/s)"),
                  fixed(sanitizer.mbPerSecond, 2), reference, ratio(sanitizer.mbPerSecond, refMbs));
    printTableRow(QStringLiteral("html: HtmlSanitizer::sanitize alone p99 (ms/msg)"),
                  fixed(sanitizer.p99Ms, 3), referenceP99, ratio(sanitizer.p99Ms, refP99));
    return 0;
}
