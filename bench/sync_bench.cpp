// Folder sync benchmark. Fills a Dovecot inbox (the demo provider's, IMAPS on loopback) with generated
// messages written straight into its Maildir, then compares
//   (a) the repository's incremental folder sync (DefaultMailRepository::_syncFolder: UID FETCH of the new
//       range in chunks, header items, merged into a real SQLite cache), run in a child process that also
//       measures its memory high-water mark and the lateness of a 1 ms timer on its event loop, with
//   (b) a bare libetpan client doing one UID FETCH of the same range with the same items.
// Three runs of each, taking turns, each sync from the same primed cache; medians are reported.
// Usage: sync_bench [messages=50000]
// With SYNC_BENCH_HOLD=1 it stops after the warm-up instead of measuring: it prints the environment of a
// measured sync (BENCH_SYNC_CHILD=1) and of a bare fetch (BENCH_SYNC_CHILD=bare), each a process of its own
// that a profiler can run, and the folder of the primed cache to copy back before each sync; it ends with
// its standard input.

#include "bare_imap_fetch.h"
#include "bench_provider.h"
#include "bench_table.h"
#include "loop_latency_probe.h"
#include "maildir_corpus.h"
#include "process_memory.h"

#include "foundation/localization.h"
#include "mail/protocol/services/imap_mail_service.h"
#include "mail/repository/mail_core.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr quint32 kSeed = 20261216;
constexpr int kLongTaskMs = 30 * 60 * 1000;

QHash<QString, QString> parseValues(const QByteArray &output)
{
    QHash<QString, QString> values;
    for (const QByteArray &line : output.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0 && !line.startsWith("TABLE|"))
            values.insert(QString::fromUtf8(line.left(equals)),
                          QString::fromUtf8(line.mid(equals + 1)).trimmed());
    }
    return values;
}

qint64 countRows(const QString &databasePath, const QString &accountId)
{
    sqlite3 *db = nullptr;
    qint64 count = -1;
    if (sqlite3_open_v2(databasePath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        const char *sql = "SELECT COUNT(*) FROM messages WHERE account_id = ? AND folder_path = 'INBOX'";
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
            const QByteArray id = accountId.toUtf8();
            sqlite3_bind_text(statement, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(statement) == SQLITE_ROW)
                count = sqlite3_column_int64(statement, 0);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(db);
    return count;
}

StoredAccount childAccount()
{
    StoredAccount account;
    account.email = qEnvironmentVariable("BENCH_EMAIL");
    account.mailPassword = qEnvironmentVariable("BENCH_PASSWORD");
    account.imapHost = qEnvironmentVariable("BENCH_HOST");
    account.imapPort = qEnvironmentVariable("BENCH_PORT").toInt();
    account.imapSecurity = QStringLiteral("ssl");
    return account;
}

// The measured run: a fresh process opens the cache the parent primed, measures itself idle, then syncs.
int runChild()
{
    const StoredAccount account = childAccount();
    ImapMailService service(qEnvironmentVariable("BENCH_CA"));
    const QString dataDir = qEnvironmentVariable("BENCH_DATA_DIR");
    std::unique_ptr<MailCore> core = TestTask::run(MailCore::create(service, dataDir));
    const std::optional<MailboxLoadResult> cached =
        TestTask::run(core->repository().loadCachedInitialMailbox(account));
    if (!cached) {
        std::fprintf(stderr, "child: nothing cached\n");
        return 2;
    }
    const MailFolderItem inbox = cached->inbox;
    const std::optional<MailSyncState> before =
        TestTask::run(core->localStore().readSyncState(account.email, inbox.path()));

    const qint64 idleRss = ProcessMemory::residentKb();
    const qint64 idlePeak = ProcessMemory::peakKb();
    LoopLatencyProbe probe;
    probe.start();
    QElapsedTimer clock;
    clock.start();
    const QList<MailMessageItem> page =
        TestTask::run(core->repository()._syncFolder(account, inbox), kLongTaskMs);
    const double syncMs = double(clock.nsecsElapsed()) / 1e6;
    probe.stop();
    const qint64 peak = ProcessMemory::peakKb();
    const LoopLatencyProbe::Figures stall = probe.figures();
    const std::optional<MailSyncState> after =
        TestTask::run(core->localStore().readSyncState(account.email, inbox.path()));
    core.reset();

    std::printf("SYNC_MS=%.1f\n", syncMs);
    std::printf("PAGE=%lld\n", static_cast<long long>(page.size()));
    std::printf("LAST_UID_BEFORE=%lld\n", static_cast<long long>(before ? before->lastUid : -1));
    std::printf("LAST_UID_AFTER=%lld\n", static_cast<long long>(after ? after->lastUid : -1));
    std::printf("IDLE_RSS_KB=%lld\nIDLE_HWM_KB=%lld\nPEAK_KB=%lld\n", static_cast<long long>(idleRss),
                static_cast<long long>(idlePeak), static_cast<long long>(peak));
    std::printf("STALL_SAMPLES=%d\nSTALL_P50_MS=%.2f\nSTALL_P99_MS=%.2f\nSTALL_MAX_MS=%.1f\n", stall.samples,
                stall.p50Ms, stall.p99Ms, stall.maxMs);
    std::printf("STALL_OVER16=%d\nSTALL_SUM_MS=%.0f\n", stall.over16Ms, stall.stalledMs);
    return 0;
}

// One bare fetch of the range in a process of its own, for a profiler to compare with the sync.
int runBareChild()
{
    const StoredAccount account = childAccount();
    const BareImapFetch::Result bare =
        BareImapFetch::uidFetch(account.imapHost, account.imapPort, account.email, account.mailPassword,
                                QStringLiteral("INBOX"), qEnvironmentVariable("BENCH_FIRST_UID").toLongLong(),
                                qEnvironmentVariable("BENCH_LAST_UID").toLongLong());
    if (!bare.ok) {
        std::fprintf(stderr, "bare fetch: %s\n", qPrintable(bare.error));
        return 1;
    }
    std::printf("BARE_MS=%.1f\nBARE_MESSAGES=%d\n", bare.totalMs, bare.messages);
    return 0;
}

constexpr int kRuns = 3;

// Copies the files of one folder (no subfolders) into another, which is created when missing.
bool copyFolder(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    const QFileInfoList files = QDir(from).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo &file : files) {
        const QString target = to + QLatin1Char('/') + file.fileName();
        QFile::remove(target);
        if (!QFile::copy(file.filePath(), target))
            return false;
    }
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    AppText::use(QStringLiteral("en"));
    if (qEnvironmentVariable("BENCH_SYNC_CHILD") == QLatin1String("1"))
        return runChild();
    if (qEnvironmentVariable("BENCH_SYNC_CHILD") == QLatin1String("bare"))
        return runBareChild();

    const int messages = argc > 1 ? QByteArray(argv[1]).toInt() : 50000;
    BenchProvider provider;
    if (!provider.start(QStringLiteral("bench")))
        return 1;
    const StoredAccount account = provider.account();
    const QString ca = provider.fixture().caFile();
    MaildirCorpus corpus(provider.maildir(), kSeed, account.email);
    QTemporaryDir dataDir;

    // One message first, so that the cache holds a sync state with a last UID; then the new mail.
    if (!corpus.write(0, 1)) {
        std::fprintf(stderr, "%s\n", qPrintable(corpus.errorString()));
        return 1;
    }
    qint64 lastUid = 0;
    std::optional<qint64> uidValidity;
    MailFolderItem inbox;
    {
        ImapMailService service(ca);
        std::unique_ptr<MailCore> core = TestTask::run(MailCore::create(service, dataDir.path()));
        const MailboxLoadResult first = TestTask::run(core->repository().loadInitialMailbox(account), 120000);
        const std::optional<MailSyncState> state =
            TestTask::run(core->localStore().readSyncState(account.email, first.inbox.path()));
        lastUid = state ? state->lastUid : 0;
        uidValidity = state ? state->uidValidity : std::nullopt;
        inbox = first.inbox;
    }
    const qint64 rowsBefore =
        countRows(dataDir.path() + QStringLiteral("/mail_core/vontari_mail_v2.sqlite"), account.email);
    if (lastUid < 1) {
        std::fprintf(stderr, "the first sync left no last UID\n");
        return 1;
    }

    QElapsedTimer clock;
    clock.start();
    MaildirCorpus::Totals totals;
    if (!corpus.write(1, messages, &totals)) {
        std::fprintf(stderr, "%s\n", qPrintable(corpus.errorString()));
        return 1;
    }
    const double seedMs = double(clock.elapsed());
    std::printf(
        "seeded %d messages (%.1f MB, %d HTML, %d with attachments) in %.1f s; cached last UID %lld\n",
        totals.messages, double(totals.bytes) / 1e6, totals.html, totals.attachments, seedMs / 1000,
        static_cast<long long>(lastUid));

    const QString host = account.imapHost;
    const int port = account.imapPort;
    const qint64 firstNew = lastUid + 1;
    const qint64 lastNew = lastUid + messages;
    // Dovecot indexes the new files on the first SELECT and fills its cache on the first FETCH: a warm-up
    // pass, so that both measured clients meet the same warm server.
    const BareImapFetch::Result warm = BareImapFetch::uidFetch(
        host, port, account.email, account.mailPassword, QStringLiteral("INBOX"), firstNew, lastNew);
    if (!warm.ok || warm.messages != messages) {
        std::fprintf(stderr, "warm-up fetch: %s, %d messages\n", qPrintable(warm.error), warm.messages);
        return 1;
    }
    std::printf("warm-up (server indexing, cold cache): %.0f ms\n", warm.totalMs);

    // The primed cache is kept aside and put back before every measured sync, so that each run starts
    // from the same state. The two clients take turns, three runs each, so that the load of the machine
    // weighs on both alike; every figure is the median (memory: the highest peak).
    const QString cacheFolder = dataDir.path() + QStringLiteral("/mail_core");
    QTemporaryDir primed;
    if (!copyFolder(cacheFolder, primed.path())) {
        std::fprintf(stderr, "cannot keep the primed cache\n");
        return 1;
    }
    if (qEnvironmentVariable("SYNC_BENCH_HOLD") == QLatin1String("1")) {
        std::printf("export BENCH_EMAIL='%s' BENCH_PASSWORD='%s' BENCH_HOST='%s' BENCH_PORT=%d BENCH_CA='%s' "
                    "BENCH_DATA_DIR='%s' BENCH_FIRST_UID=%lld BENCH_LAST_UID=%lld\n",
                    qPrintable(account.email), qPrintable(account.mailPassword), qPrintable(host), port,
                    qPrintable(ca), qPrintable(dataDir.path()), static_cast<long long>(firstNew),
                    static_cast<long long>(lastNew));
        std::printf("PRIMED=%s\nCACHE=%s\nholding until standard input ends\n", qPrintable(primed.path()),
                    qPrintable(cacheFolder));
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
        return 0;
    }
    std::vector<double> bareFetch, bareTotal, bareOpen, bareFree, syncRuns;
    std::vector<QHash<QString, QString>> childRuns;
    double peakMb = 0;
    double idleMb = 0;
    qint64 rows = 0;
    qint64 uidAfter = 0;
    for (int run = 0; run < kRuns; ++run) {
        const BareImapFetch::Result bare = BareImapFetch::uidFetch(
            host, port, account.email, account.mailPassword, QStringLiteral("INBOX"), firstNew, lastNew);
        if (!bare.ok || bare.messages != messages) {
            std::fprintf(stderr, "bare fetch: %s\n", qPrintable(bare.error));
            return 1;
        }
        bareFetch.push_back(bare.fetchMs);
        bareTotal.push_back(bare.totalMs);
        bareOpen.push_back(bare.openMs);
        bareFree.push_back(bare.freeMs);

        QDir(cacheFolder).removeRecursively();
        if (!copyFolder(primed.path(), cacheFolder)) {
            std::fprintf(stderr, "cannot restore the primed cache\n");
            return 1;
        }
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("BENCH_SYNC_CHILD"), QStringLiteral("1"));
        environment.insert(QStringLiteral("BENCH_EMAIL"), account.email);
        environment.insert(QStringLiteral("BENCH_PASSWORD"), account.mailPassword);
        environment.insert(QStringLiteral("BENCH_HOST"), host);
        environment.insert(QStringLiteral("BENCH_PORT"), QString::number(port));
        environment.insert(QStringLiteral("BENCH_CA"), ca);
        environment.insert(QStringLiteral("BENCH_DATA_DIR"), dataDir.path());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        if (!child.waitForFinished(kLongTaskMs) || child.exitCode() != 0) {
            std::fprintf(stderr, "the sync child failed (exit %d)\n", child.exitCode());
            return 1;
        }
        const QHash<QString, QString> values = parseValues(child.readAllStandardOutput());
        const double ms = values.value(QStringLiteral("SYNC_MS")).toDouble();
        syncRuns.push_back(ms);
        childRuns.push_back(values);
        idleMb = values.value(QStringLiteral("IDLE_RSS_KB")).toDouble() / 1024;
        peakMb = std::max(peakMb, values.value(QStringLiteral("PEAK_KB")).toDouble() / 1024 - idleMb);
        rows = countRows(cacheFolder + QStringLiteral("/vontari_mail_v2.sqlite"), account.email);
        uidAfter = values.value(QStringLiteral("LAST_UID_AFTER")).toLongLong();
        std::printf("run %d: repository sync %.0f ms, bare client %.0f ms\n", run + 1, ms, bare.totalMs);
        if (rows != rowsBefore + messages)
            break;
    }
    // The event-loop figures of the run whose time is the median.
    const double syncMs = median(syncRuns);
    const auto medianRun = std::find(syncRuns.cbegin(), syncRuns.cend(), syncMs);
    const QHash<QString, QString> values = childRuns.at(std::distance(syncRuns.cbegin(), medianRun));

    // The IMAP service's part alone (chunked UID FETCH, parsing into items on a worker thread), the same
    // range again, collected whole; the rest of the repository's time is the merge into the cache.
    double serviceMs = 0;
    {
        ImapMailService service(ca);
        QElapsedTimer serviceClock;
        serviceClock.start();
        const FolderSyncResult fetched =
            TestTask::run(service.syncFolder(account, inbox, lastUid, uidValidity), kLongTaskMs);
        serviceMs = double(serviceClock.nsecsElapsed()) / 1e6;
        std::printf("IMAP service syncFolder alone: %.0f ms for %lld messages\n", serviceMs,
                    static_cast<long long>(fetched.messages.size()));
    }

    const double bareMs = median(bareTotal);
    std::printf(
        "repository sync: median %.0f ms (%d runs), %lld rows cached (expected %lld), last UID %lld -> "
        "%lld\n",
        syncMs, int(syncRuns.size()), static_cast<long long>(rows),
        static_cast<long long>(rowsBefore + messages), static_cast<long long>(lastUid),
        static_cast<long long>(uidAfter));
    std::printf(
        "bare libetpan UID FETCH: median %.0f ms connect-to-logout, %.0f ms to open (TLS, LOGIN, SELECT), "
        "%.0f ms the FETCH alone, %.0f ms freeing its answer (%d runs)\n",
        bareMs, median(bareOpen), median(bareFetch), median(bareFree), int(bareTotal.size()));
    std::printf("memory: idle %.1f MB resident, highest peak +%.1f MB above it (VmHWM)\n", idleMb, peakMb);
    std::printf(
        "event loop lateness during the median sync: %s samples, p50 %s ms, p99 %s ms, max %s ms, %s ticks "
        "over 16 ms (%s ms in all)\n",
        qPrintable(values.value(QStringLiteral("STALL_SAMPLES"))),
        qPrintable(values.value(QStringLiteral("STALL_P50_MS"))),
        qPrintable(values.value(QStringLiteral("STALL_P99_MS"))),
        qPrintable(values.value(QStringLiteral("STALL_MAX_MS"))),
        qPrintable(values.value(QStringLiteral("STALL_OVER16"))),
        qPrintable(values.value(QStringLiteral("STALL_SUM_MS"))));

    const QString n = QString::number(messages);
    printTableRow(QStringLiteral("sync %1 new msgs: repository vs bare UID FETCH (ms)").arg(n),
                  fixed(syncMs, 0), fixed(bareMs, 0),
                  fixed(bareMs > 0 ? syncMs / bareMs : 0, 2) + QLatin1Char('x'), QStringLiteral("<= 1.5x"));
    printTableRow(QStringLiteral("sync %1: repository vs the bare FETCH call alone (ms)").arg(n),
                  fixed(syncMs, 0), fixed(median(bareFetch), 0),
                  fixed(median(bareFetch) > 0 ? syncMs / median(bareFetch) : 0, 2) + QLatin1Char('x'));
    printTableRow(QStringLiteral("sync %1: IMAP service part alone vs bare (ms)").arg(n), fixed(serviceMs, 0),
                  fixed(bareMs, 0), fixed(bareMs > 0 ? serviceMs / bareMs : 0, 2) + QLatin1Char('x'));
    printTableRow(QStringLiteral("sync %1: peak memory above idle (MB)").arg(n), fixed(peakMb),
                  QStringLiteral("idle ") + fixed(idleMb), QStringLiteral("-"), QStringLiteral("<= 150"));
    printTableRow(QStringLiteral("sync %1: UI loop lateness p50/p99/max (ms)").arg(n),
                  values.value(QStringLiteral("STALL_P50_MS")) + QLatin1Char('/') +
                      values.value(QStringLiteral("STALL_P99_MS")) + QLatin1Char('/') +
                      values.value(QStringLiteral("STALL_MAX_MS")),
                  QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("p99 <= 16"));
    printTableRow(QStringLiteral("sync %1: ticks late > 16 ms (count / ms)").arg(n),
                  values.value(QStringLiteral("STALL_OVER16")) + QStringLiteral(" / ") +
                      values.value(QStringLiteral("STALL_SUM_MS")));
    return rows == rowsBefore + messages ? 0 : 1;
}
