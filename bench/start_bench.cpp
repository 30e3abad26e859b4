// Start-up and memory of the mailbox screen over a large cache.
//
// Seeds a data folder as the client leaves it (one signed-in account in the keyring of a private D-Bus
// session, a SQLite cache with MESSAGES seeded messages in the inbox; the newest 20 with cached HTML bodies)
// whose servers are a closed loopback port: every connection is refused at once, so the network can neither
// delay nor replace the cached first page. The remote settings of an earlier start are kept, as the client
// keeps them.
//
//   start   — the client (vontari_mail) from exec to the first swapped frame showing the inbox's first page
//             of 30 rows, against first_page_floor (bare sqlite3 read of the same page + a ListView in the
//             same kind of window); both report that frame through VONTARI_FIRST_PAGE_PROBE. One warm-up run
//             each, then RUNS runs each, alternating; medians. The client also starts, in the same turns,
//             against a provisioning API that accepts the connection and never answers (a hung provider, a
//             captive portal): the start must not wait for it, so that row is compared with the refused one.
//   memory  — the client's module loaded by client_memory_driver, 20 messages opened one after another in
//             the reading pane (HTML from the cache), against first_page_floor --webview (the list and one
//             WebEngineView showing the newest message's HTML document). VmRSS of the process and the sum
//             over its process tree (web engine processes), and the summed Pss.
//
// Runs under a display (scripts/bench starts it under xvfb-run). Usage: start_bench MODE... [RUNS] [MESSAGES]
// Diagnostics: START_BENCH_TRACE=1 prints, for every measured client start, when each line of its output
// arrived (ms after exec); START_BENCH_CLIENT_WRAPPER="strace -f -tt -o FILE" runs the client through a
// wrapper command (the figures then include the wrapper's cost).
#include "bench_child.h"
#include "bench_table.h"
#include "client_bench_world.h"
#include "html_corpus.h"
#include "process_tree_memory.h"
#include "silent_port.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

using namespace BenchChild;

constexpr int kPageRows = 30;
constexpr int kOpenedMessages = 20;
constexpr int kStartTimeoutMs = 90000;
constexpr int kMemoryTimeoutMs = 300000;
constexpr int kSettleMs = 1000;

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    if (n == 0)
        return 0;
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

QString ratio(double ours, double reference)
{
    return reference > 0 ? fixed(ours / reference, 2) + QStringLiteral("×") : QStringLiteral("-");
}

QString mb(qint64 kb)
{
    return fixed(double(kb) / 1024.0, 1) + QStringLiteral(" MB");
}

class StartBench {
public:
    StartBench(QProcessEnvironment env, QString root) : m_env(std::move(env)), m_root(std::move(root)) {}

    // Milliseconds from starting the program to its first frame with the page; nothing on failure.
    // `apiBaseUrl` replaces the world's provisioning API address when given.
    std::optional<double> firstPage(const QString &program, const QStringList &arguments, const QString &tag,
                                    const QString &apiBaseUrl = QString())
    {
        QProcessEnvironment env = m_env;
        if (!apiBaseUrl.isEmpty())
            env.insert(QStringLiteral("VONTARI_API_BASE_URL"), apiBaseUrl);
        env.insert(QStringLiteral("VONTARI_FIRST_PAGE_PROBE"), QString::number(kPageRows));
        const bool isClient = tag.startsWith(QLatin1String("client"));
        QString command = program;
        QStringList commandArguments = arguments;
        const QString wrapper = qEnvironmentVariable("START_BENCH_CLIENT_WRAPPER");
        if (isClient && !wrapper.isEmpty()) {
            commandArguments = QProcess::splitCommand(wrapper) + QStringList{program} + arguments;
            command = commandArguments.takeFirst();
        }
        const bool tracing = isClient && qEnvironmentVariableIntValue("START_BENCH_TRACE") == 1;
        QList<QPair<qint64, QByteArray>> trace;
        const qint64 started = steadyMicros();
        Child child =
            BenchChild::start(command, commandArguments, env, m_root + QStringLiteral("/%1.err").arg(tag));
        const std::optional<QByteArray> frame =
            waitForLine(*child.process, "first-page-frame", kStartTimeoutMs, tracing ? &trace : nullptr);
        stop(child);
        for (const auto &[at, line] : trace)
            std::printf("  %7.1f ms  %s\n", double(at - started) / 1000.0, line.constData());
        if (!frame) {
            reportFailure(tag + QStringLiteral(": no first page"), child);
            return std::nullopt;
        }
        return double(frame->toLongLong() - started) / 1000.0;
    }

    // The memory of the program's process tree once it printed "ready" and a settling second passed.
    std::optional<ProcessTreeMemory::Figures> memory(const QString &program, const QStringList &arguments,
                                                     const QString &tag)
    {
        Child child =
            BenchChild::start(program, arguments, m_env, m_root + QStringLiteral("/%1.err").arg(tag));
        const std::optional<QByteArray> ready = waitForLine(*child.process, "ready", kMemoryTimeoutMs);
        std::optional<ProcessTreeMemory::Figures> figures;
        if (ready) {
            QThread::msleep(kSettleMs);
            if (child.process->state() == QProcess::Running)
                figures = ProcessTreeMemory::measure(child.process->processId());
        }
        stop(child);
        if (!figures)
            reportFailure(tag + QStringLiteral(": did not get ready"), child);
        return figures;
    }

private:
    QProcessEnvironment m_env;
    QString m_root;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    bool runStart = false, runMemory = false;
    QList<int> numbers;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "start")
            runStart = true;
        else if (arg == "memory")
            runMemory = true;
        else
            numbers << arg.toInt();
    }
    if (!runStart && !runMemory)
        runStart = runMemory = true;
    const int runs = std::max(1, numbers.value(0, 5));
    const int messages = std::max(kPageRows, numbers.value(1, 100000));

    if (qEnvironmentVariableIsEmpty("DISPLAY") && qgetenv("QT_QPA_PLATFORM") != "offscreen") {
        std::fprintf(stderr, "start_bench needs a display: run it under xvfb-run (scripts/bench does)\n");
        return 2;
    }
    ClientBenchWorld world;
    StartData::Settings settings;
    settings.messages = messages;
    const QStringList documents = StartData::readHtmlDocuments(benchHtmlCorpusDir());
    for (int i = 0; i < kOpenedMessages && !documents.isEmpty(); ++i)
        settings.bodies << StartData::Body{documents[i % documents.size()], {}};
    if (!world.prepare(settings))
        return 1;
    const QString database = world.databasePath();
    StartBench bench(world.environment(), world.path());
    const QString client = QStringLiteral(VONTARI_BENCH_CLIENT);
    const QString floor = QStringLiteral(VONTARI_BENCH_FLOOR);
    const QStringList floorArguments{database, world.settings().email};

    if (runStart) {
        SilentPort silent;
        if (!silent.start()) {
            std::fprintf(stderr, "no silent port could be opened\n");
            return 1;
        }
        const QString silentApi = QStringLiteral("https://127.0.0.1:%1").arg(silent.port());
        // One warm-up run each (libraries into the page cache), then alternating measured runs.
        if (!bench.firstPage(client, {}, QStringLiteral("client-warmup")) ||
            !bench.firstPage(client, {}, QStringLiteral("client-silent-warmup"), silentApi) ||
            !bench.firstPage(floor, floorArguments, QStringLiteral("floor-warmup")))
            return 1;
        QList<double> ours, oursSilent, reference;
        for (int run = 0; run < runs; ++run) {
            const std::optional<double> a = bench.firstPage(client, {}, QStringLiteral("client"));
            const std::optional<double> s =
                bench.firstPage(client, {}, QStringLiteral("client-silent"), silentApi);
            const std::optional<double> b = bench.firstPage(floor, floorArguments, QStringLiteral("floor"));
            if (!a || !s || !b)
                return 1;
            ours << *a;
            oursSilent << *s;
            reference << *b;
            std::printf("run %d: client %.1f ms, client with a silent provider %.1f ms, floor %.1f ms\n",
                        run + 1, *a, *s, *b);
            std::fflush(stdout);
        }
        const double o = median(ours), os = median(oursSilent), r = median(reference);
        const auto [oMin, oMax] = std::minmax_element(ours.begin(), ours.end());
        const auto [sMin, sMax] = std::minmax_element(oursSilent.begin(), oursSilent.end());
        const auto [rMin, rMax] = std::minmax_element(reference.begin(), reference.end());
        std::printf("client min/max %.1f/%.1f ms, with a silent provider %.1f/%.1f ms, floor min/max "
                    "%.1f/%.1f ms; the silent provider accepted %d connections\n",
                    *oMin, *oMax, *sMin, *sMax, *rMin, *rMax, silent.accepted());
        printTableRow(QStringLiteral("start: exec → first frame with the inbox's first 30 rows, %1 cached, "
                                     "median of %2")
                          .arg(QLocale(QLocale::English).toString(messages))
                          .arg(runs),
                      fixed(o, 0) + QStringLiteral(" ms"),
                      fixed(r, 0) + QStringLiteral(" ms (bare sqlite3 + ListView)"), ratio(o, r),
                      QStringLiteral("≤ 1.3×"));
        printTableRow(
            QStringLiteral("start: the same with a provisioning API that accepts and never answers, "
                           "median of %1")
                .arg(runs),
            fixed(os, 0) + QStringLiteral(" ms"),
            fixed(o, 0) + QStringLiteral(" ms (the same start, connection refused)"), ratio(os, o),
            QStringLiteral("≤ 1.1×"));
    }

    if (runMemory) {
        const QString page = world.filePath(QStringLiteral("newest.html"));
        QFile file(page);
        if (!file.open(QIODevice::WriteOnly) || file.write(settings.bodies.value(0).html.toUtf8()) < 0)
            return 1;
        file.close();
        const auto ours =
            bench.memory(QStringLiteral(VONTARI_BENCH_DRIVER),
                         {QStringLiteral(VONTARI_BENCH_MODULE), QString::number(kOpenedMessages)},
                         QStringLiteral("client-memory"));
        const auto reference =
            bench.memory(floor, floorArguments + QStringList{QStringLiteral("--webview"), page},
                         QStringLiteral("floor-memory"));
        if (!ours || !reference)
            return 1;
        std::printf("processes in the tree: client %d, floor %d\n", ours->processes, reference->processes);
        printTableRow(QStringLiteral("memory after opening 20 cached HTML messages: VmRSS of the process"),
                      mb(ours->rootRssKb), mb(reference->rootRssKb) + QStringLiteral(" (one web view)"),
                      ratio(double(ours->rootRssKb), double(reference->rootRssKb)));
        printTableRow(QStringLiteral("— with the web engine processes (sum of VmRSS, %1 / %2 processes)")
                          .arg(ours->processes)
                          .arg(reference->processes),
                      mb(ours->treeRssKb), mb(reference->treeRssKb),
                      ratio(double(ours->treeRssKb), double(reference->treeRssKb)));
        printTableRow(QStringLiteral("— with the web engine processes (sum of Pss)"), mb(ours->treePssKb),
                      mb(reference->treePssKb), ratio(double(ours->treePssKb), double(reference->treePssKb)));
    }
    return 0;
}
