// New-mail latency through IMAP IDLE: ImapIdleManager holds an IDLE connection to the demo provider's
// Dovecot (IMAPS on loopback), its events go to RealtimeMailCoordinator (350 ms debounce), whose sync
// action refreshes the inbox through the repository into a real SQLite cache. A second client APPENDs a
// message; the latency is APPEND sent -> the sync action finished with that message in the cache.
// Two sync actions are measured: the repository's incremental inbox sync (_syncFolder), and the background
// scheduler's syncNow (the first-load refresh the mailbox screen wires to the coordinator).
// Usage: idle_bench [messages=50]

#include "bench_provider.h"
#include "bench_table.h"
#include "bench_wait.h"
#include "maildir_corpus.h"

#include "foundation/localization.h"
#include "mail/protocol/services/imap_connection.h"
#include "mail/protocol/services/imap_mail_service.h"
#include "mail/protocol/services/mail_worker_pool.h"
#include "mail/repository/mail_core.h"
#include "mail/sync/background/background_sync_scheduler.h"
#include "mail/sync/realtime/imap_idle_manager.h"
#include "mail/sync/realtime/realtime_mail_coordinator.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Seed given to MaildirCorpus, together with the account address, to build the messages that are
// appended.
constexpr quint32 kSeed = 7;

// Same rule as the sorting percentile elsewhere: empty gives 0, and the index is floor(q * n)
// clamped to the last element. With q = 0.95 over 50 samples it picks index 47; with q = 1.0 it
// gives the maximum, which report prints as max.
double percentile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(q * double(values.size())))];
}

// Samples of one run, in milliseconds. actionMs holds every sync action, including those no
// message was waiting for. syncs counts started actions; missed counts messages not found in the
// cache within 30 s.
struct Figures {
    std::vector<double> latencyMs;
    std::vector<double> actionMs;
    std::vector<double> eventMs; // APPEND sent -> the first IDLE event on the UI thread
    int syncs = 0;
    int missed = 0;
};

// One measured run with one kind of sync action. run builds the cache, scheduler, coordinator and
// IDLE manager, then appends messages one at a time. The coordinator calls _syncAction, which ends
// with _noteResult to stamp the moment the expected UID is in the cache. The m_ fields are shared
// between the append loop and those coroutines.
class IdleRun {
public:
    enum class Action { folderSync, schedulerSync };

    IdleRun(BenchProvider &provider, Action action) : m_provider(provider), m_action(action) {}

    bool run(int messages, Figures &figures);

private:
    QCoro::Task<void> _syncAction();
    QCoro::Task<void> _noteResult();

    BenchProvider &m_provider;
    Action m_action;
    QElapsedTimer m_clock;
    StoredAccount m_account;
    MailFolderItem m_inbox;
    // Both point at objects local to run and are set back to null before it returns.
    MailCore *m_core = nullptr;
    BackgroundSyncScheduler *m_scheduler = nullptr;
    // All three are reset before each APPEND: the UID the cache must contain, when it was found,
    // and when the first IDLE event arrived.
    std::optional<qint64> m_expectedUid;
    std::optional<qint64> m_foundAtNs;
    std::optional<qint64> m_eventAtNs;
    Figures *m_figures = nullptr;
};

// Stamps the clock once the expected UID can be read from the local store. It returns at once
// before the APPEND answer has set the UID, or once a time is recorded, so the first sighting
// wins.
QCoro::Task<void> IdleRun::_noteResult()
{
    if (!m_expectedUid || m_foundAtNs)
        co_return;
    const QString id = m_account.email;
    const QString path = m_inbox.path();
    const qint64 uid = *m_expectedUid;
    const std::optional<CachedMailMessage> row = co_await m_core->localStore().readMessage(id, path, uid);
    if (row)
        m_foundAtNs = m_clock.nsecsElapsed();
}

// Runs the chosen sync and then checks for the expected message. The recorded action time runs
// from start to after that check, so it includes the cache read.
QCoro::Task<void> IdleRun::_syncAction()
{
    const qint64 started = m_clock.nsecsElapsed();
    ++m_figures->syncs;
    if (m_action == Action::folderSync) {
        const StoredAccount account = m_account;
        const MailFolderItem inbox = m_inbox;
        co_await m_core->repository()._syncFolder(account, inbox);
    } else {
        co_await m_scheduler->syncNow();
    }
    co_await _noteResult();
    m_figures->actionMs.push_back(double(m_clock.nsecsElapsed() - started) / 1e6);
}

bool IdleRun::run(int messages, Figures &figures)
{
    m_figures = &figures;
    m_clock.start();
    m_account = m_provider.account();
    const QString ca = m_provider.fixture().caFile();
    ImapMailService service(ca);
    QTemporaryDir dataDir;
    // The cache lives in a temporary folder that is deleted when run returns. loadInitialMailbox
    // (waited up to 60 s) fills it and supplies the inbox before IDLE starts.
    std::unique_ptr<MailCore> core = TestTask::run(MailCore::create(service, dataDir.path()));
    m_core = core.get();
    const MailboxLoadResult first = TestTask::run(core->repository().loadInitialMailbox(m_account), 60000);
    m_inbox = first.inbox;

    const QList<StoredAccount> accounts{m_account};
    // The error and result handlers do nothing, and the account list is just the benchmark
    // account.
    BackgroundSyncScheduler scheduler(
        [accounts] { return accounts; }, 1h, 1h,
        [](StoredAccount, std::exception_ptr) -> QCoro::Task<void> { co_return; },
        [](BackgroundSyncResult) -> QCoro::Task<void> { co_return; }, core->repository());
    m_scheduler = &scheduler;

    // Each sync the coordinator runs is a _syncAction of this run.
    RealtimeMailCoordinator coordinator([this]() { return _syncAction(); });
    ImapIdleSettings settings;
    settings.extraCaFile = ca;
    QStringList errors;
    ImapIdleManager manager([accounts] { return accounts; },
                            [&errors](const StoredAccount &, const QString &message) { errors << message; },
                            [this, &coordinator](const ImapIdleEvent &) {
                                if (!m_eventAtNs)
                                    m_eventAtNs = m_clock.nsecsElapsed();
                                coordinator.requestSync();
                            },
                            settings);
    // Waits up to 30 s for start. If this account has no IDLE connection, the run fails and prints
    // the errors collected by the error callback.
    TestTask::run(manager.start(), 30000);
    if (!manager.isConnected(ImapIdleManager::_accountKey(m_account))) {
        std::fprintf(stderr, "no IDLE connection: %s\n", qPrintable(errors.join(QStringLiteral("; "))));
        return false;
    }

    // The second client keeps one connection open; each APPEND is timed from the moment it is sent.
    auto appender = std::make_shared<ImapConnection>(MailServerSettings::imapOf(m_account, ca));
    TestTask::run(runMailWorker<bool>([appender] {
        appender->connect();
        return true;
    }));
    MaildirCorpus corpus(QString(), kSeed, m_account.email);
    const QElapsedTimer *clock = &m_clock;
    for (int i = 0; i < messages; ++i) {
        const QByteArray message = corpus.message(i);
        m_expectedUid.reset();
        m_foundAtNs.reset();
        m_eventAtNs.reset();
        // sentAt is read on the worker just before append, so the latency includes the APPEND
        // round trip. A failed append gives -1 as the expected UID.
        auto append = [appender, message, clock] {
            const qint64 sentAt = clock->nsecsElapsed();
            const std::optional<qint64> uid = appender->append(QStringLiteral("INBOX"), message, {});
            return std::make_pair(sentAt, uid.value_or(-1));
        };
        const std::pair<qint64, qint64> sent =
            TestTask::run(runMailWorker<std::pair<qint64, qint64>>(std::move(append)));
        m_expectedUid = sent.second;
        // The sync may have read the cache before the UID was known; _noteResult returned early
        // then, so the message could already be there unrecorded.
        if (!m_foundAtNs)
            TestTask::run(_noteResult()); // in case the sync finished before the APPEND answer came back
        // A message not found within 30,000 ms counts as missed, and its latency and event time
        // are dropped.
        const bool seen = waitUntil([this] { return m_foundAtNs.has_value(); }, 30000);
        if (!seen) {
            ++figures.missed;
        } else {
            figures.latencyMs.push_back(double(*m_foundAtNs - sent.first) / 1e6);
            if (m_eventAtNs)
                figures.eventMs.push_back(double(*m_eventAtNs - sent.first) / 1e6);
        }
        // Quiet before the next message: no sync running, pending or debouncing for a while.
        qint64 quietSince = m_clock.elapsed();
        // quietSince moves forward whenever the coordinator is busy. The wait ends after 400 ms
        // without activity, longer than the 350 ms debounce, or after 30 s.
        waitUntil(
            [&] {
                if (coordinator.isRunning() || coordinator.isPending() || coordinator.isDebouncing())
                    quietSince = m_clock.elapsed();
                return m_clock.elapsed() - quietSince > 400;
            },
            30000);
    }
    TestTask::run(runMailWorker<bool>([appender] {
        appender->disconnect();
        return true;
    }));
    // The manager is disposed first, because its event callback calls requestSync on the
    // coordinator.
    manager.dispose();
    coordinator.dispose();
    scheduler.dispose();
    m_scheduler = nullptr;
    m_core = nullptr;
    // The run succeeds only when every appended message was found.
    return figures.missed == 0;
}

// Prints one summary line and two table rows. The expected column is the 350 ms debounce plus the
// median action time: an action of 120 ms gives "~470".
void report(const char *label, const Figures &figures)
{
    std::printf(
        "%s: %zu messages, latency p50 %.0f ms, p95 %.0f ms, max %.0f ms; APPEND -> IDLE event p50 %.0f ms, "
        "p95 %.0f ms; sync action p50 %.0f ms; %d syncs, %d missed\n",
        label, figures.latencyMs.size(), percentile(figures.latencyMs, 0.5),
        percentile(figures.latencyMs, 0.95), percentile(figures.latencyMs, 1.0),
        percentile(figures.eventMs, 0.5), percentile(figures.eventMs, 0.95),
        percentile(figures.actionMs, 0.5), figures.syncs, figures.missed);
    const double action = percentile(figures.actionMs, 0.5);
    printTableRow(QStringLiteral("IDLE append -> %1 done, p50/p95 (ms)").arg(QLatin1String(label)),
                  fixed(percentile(figures.latencyMs, 0.5), 0) + QLatin1Char('/') +
                      fixed(percentile(figures.latencyMs, 0.95), 0),
                  QStringLiteral("350 + sync ") + fixed(action, 0), QStringLiteral("-"),
                  QStringLiteral("~") + fixed(350 + action, 0));
    printTableRow(
        QStringLiteral("IDLE append -> event on UI thread (%1 run), p50/p95 (ms)").arg(QLatin1String(label)),
        fixed(percentile(figures.eventMs, 0.5), 0) + QLatin1Char('/') +
            fixed(percentile(figures.eventMs, 0.95), 0));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    AppText::use(QStringLiteral("en"));
    // A non-numeric argument gives 0 messages: nothing is appended and both runs succeed.
    const int messages = argc > 1 ? QByteArray(argv[1]).toInt() : 50;
    BenchProvider provider;
    if (!provider.start(QStringLiteral("idle")))
        return 1;

    Figures folder;
    // If the folder run fails, its figures are still reported, and the scheduler run is skipped.
    if (!IdleRun(provider, IdleRun::Action::folderSync).run(messages, folder)) {
        report("inbox _syncFolder", folder);
        return 1;
    }
    report("inbox _syncFolder", folder);
    Figures scheduler;
    const bool ok = IdleRun(provider, IdleRun::Action::schedulerSync).run(messages, scheduler);
    report("scheduler syncNow", scheduler);
    return ok ? 0 : 1;
}
