// Processor time of the idle client after it has opened messages.
//
// Seeds a data folder as start_bench does (ClientBenchWorld: one account, MESSAGES cached messages, servers
// at a refused loopback port) whose 21 newest messages carry cached bodies, in turn an HTML document of the
// HTML mail corpus and a plain-text message (the text of the next document, wrapped at 72 characters), the
// newest HTML. Then, for each of the reader's paths — the native renderer (VONTARI_HEADLESS=1) and the
// embedded web view — client_memory_driver loads the client's module, opens 20 of them one after another (10
// of each kind, ending natively on a plain-text message and in the web view on an HTML one) and prints
// "ready". After SETTLE seconds the processor time of its process tree (utime + stime from /proc/<pid>/stat
// of the client and of every process below it: the web engine's) is read over IDLE_SECONDS (default 60)
// seconds of nothing happening. Target: under 1 % of one core.
//
// Runs under a display (scripts/bench starts it under xvfb-run). Usage: idle_cpu_bench [native] [web]
// [MESSAGES] (both paths and 1,000 messages by default).
#include "bench_child.h"
#include "bench_table.h"
#include "client_bench_world.h"
#include "html_corpus.h"
#include "mail/protocol/text/html_text.h"
#include "process_tree_cpu.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

constexpr int kOpened = 20;
constexpr int kReadyTimeoutMs = 300000;
constexpr int kSettleSeconds = 5;
constexpr double kTargetShare = 0.01; // of one core

QString wrapped(const QString &text, int width)
{
    QString out;
    qsizetype lineLength = 0;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (lineLength > 0 && lineLength + 1 + word.size() > width) {
            out += QLatin1Char('\n');
            lineLength = 0;
        } else if (lineLength > 0) {
            out += QLatin1Char(' ');
            ++lineLength;
        }
        out += word;
        lineLength += word.size();
    }
    return out;
}

// Newest first: HTML at even rows, plain text at odd ones.
QList<StartData::Body> bodies(const QStringList &documents)
{
    QList<StartData::Body> out;
    for (int row = 0; row <= kOpened && !documents.isEmpty(); ++row) {
        const QString &document = documents[row % documents.size()];
        if (row % 2 == 0)
            out << StartData::Body{document, {}};
        else
            out << StartData::Body{{}, wrapped(HtmlText::toPlain(document), 72)};
    }
    return out;
}

struct Path {
    QString tag;
    QString label;
    bool headless;
    int firstRow;
};

struct Idle {
    ProcessTreeCpu::Usage usage;
    double wallSeconds = 0;
};

std::optional<Idle> measure(const ClientBenchWorld &world, const Path &path, int idleSeconds)
{
    QProcessEnvironment env = world.environment();
    if (path.headless)
        env.insert(QStringLiteral("VONTARI_HEADLESS"), QStringLiteral("1"));
    BenchChild::Child child = BenchChild::start(
        QStringLiteral(VONTARI_BENCH_DRIVER),
        {QStringLiteral(VONTARI_BENCH_MODULE), QString::number(kOpened), QString::number(path.firstRow)}, env,
        world.filePath(path.tag + QStringLiteral(".err")));
    std::optional<Idle> idle;
    if (BenchChild::waitForLine(*child.process, "ready", kReadyTimeoutMs)) {
        QThread::sleep(kSettleSeconds);
        const qint64 pid = child.process->processId();
        QElapsedTimer wall;
        const ProcessTreeCpu::Reading before = ProcessTreeCpu::read(pid);
        wall.start();
        QThread::sleep(idleSeconds);
        const ProcessTreeCpu::Reading after = ProcessTreeCpu::read(pid);
        const qint64 elapsed = wall.elapsed();
        if (child.process->state() == QProcess::Running)
            idle = Idle{ProcessTreeCpu::between(before, after), double(elapsed) / 1000.0};
    }
    BenchChild::stop(child);
    if (!idle)
        BenchChild::reportFailure(path.tag + QStringLiteral(": did not get ready or ended"), child);
    return idle;
}

QString share(double seconds, double wall)
{
    return fixed(wall > 0 ? 100.0 * seconds / wall : 0, 2) + QStringLiteral(" %");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    bool native = false, web = false;
    int messages = 1000;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "native")
            native = true;
        else if (arg == "web")
            web = true;
        else
            messages = std::max(kOpened + 1, arg.toInt());
    }
    if (!native && !web)
        native = web = true;
    bool idleSet = false;
    const int idleValue = qEnvironmentVariableIntValue("IDLE_SECONDS", &idleSet);
    const int idleSeconds = idleSet ? std::max(1, idleValue) : 60;

    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "idle_cpu_bench needs a display: run it under xvfb-run (scripts/bench does)\n");
        return 2;
    }
    ClientBenchWorld world;
    StartData::Settings settings;
    settings.messages = messages;
    settings.bodies = bodies(StartData::readHtmlDocuments(benchHtmlCorpusDir()));
    if (!world.prepare(settings))
        return 1;

    QList<Path> paths;
    if (native)
        paths << Path{QStringLiteral("native"), QStringLiteral("native reader (VONTARI_HEADLESS=1)"), true,
                      0};
    if (web)
        paths << Path{QStringLiteral("web"), QStringLiteral("web view"), false, 1};
    const QString target =
        QStringLiteral("< 1 % of one core (%1 s)").arg(fixed(kTargetShare * idleSeconds, 1));
    int status = 0;
    for (const Path &path : std::as_const(paths)) {
        const std::optional<Idle> idle = measure(world, path, idleSeconds);
        if (!idle) {
            status = 1;
            continue;
        }
        QStringList parts;
        for (auto it = idle->usage.secondsByName.begin(); it != idle->usage.secondsByName.end(); ++it)
            parts << QStringLiteral("%1 %2 s").arg(it.key(), fixed(it.value(), 2));
        std::printf("%s: %.2f s in %.1f s over %d processes (%s)%s\n", qPrintable(path.tag),
                    idle->usage.seconds, idle->wallSeconds, idle->usage.processes,
                    qPrintable(parts.join(QStringLiteral(", "))),
                    idle->usage.ended ? qPrintable(QStringLiteral("; %1 ended").arg(idle->usage.ended)) : "");
        std::fflush(stdout);
        printTableRow(
            QStringLiteral("idle CPU, %1 s after opening 20 messages (10 plain, 10 HTML), %2, %3 cached")
                .arg(idleSeconds)
                .arg(path.label, QLocale(QLocale::English).toString(messages)),
            fixed(idle->usage.seconds, 2) + QStringLiteral(" s (") +
                share(idle->usage.seconds, idle->wallSeconds) + QStringLiteral(" of a core)"),
            QStringLiteral("-"), QStringLiteral("-"), target);
    }
    return status;
}
