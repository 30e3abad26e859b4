// The user's mail session against the demo provider's Dovecot with a real SQLite cache: the start order
// of its services, their release order, what the session owns beyond a screen, the end that waits for work
// under way, and the host that creates and ends it with the account list.
#include "foundation/account/account_engine.h"
#include "foundation/localization.h"
#include "foundation/session_store.h"
#include "foundation/storage/account_mirror.h"
#include "mail/repository/mail_core.h"
#include "mail/sync/background/background_sync_scheduler.h"
#include "mail/sync/preferences/sync_preferences_store.h"
#include "mail/sync/realtime/imap_idle_manager.h"
#include "mail/sync/realtime/realtime_mail_coordinator.h"
#include "mailbox/mailbox_controller.h"
#include "mailbox/session/mail_session.h"
#include "mailbox/session/mail_session_host.h"
#include "support/demo_account.h"
#include "support/demo_provider_fixture.h"
#include "support/memory_secure_store.h"
#include "support/run_task.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The stored records of one user: secure store, account mirror, session store and the account engine.
struct Records {
    QTemporaryDir home;
    MemorySecureStore secure;
    AccountMirror mirror{[this] { return home.path(); }};
    SessionStore store{secure, mirror};
    AccountEngine accounts{store};
};

QStringList emailsOf(const QList<StoredAccount> &accounts)
{
    QStringList emails;
    for (const StoredAccount &account : accounts)
        emails << account.email;
    return emails;
}

} // namespace

class TstMailSession : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void servicesStartInOrderAndEndInOrder_data();
    void servicesStartInOrderAndEndInOrder();
    void theSessionOutlivesItsScreens();
    void endWaitsForRepositoryWorkUnderWay();
    void hostFollowsTheAccountList();

private:
    StoredAccount account(const QString &email, const QString &password) const;
    void storeAccounts(const QList<StoredAccount> &accounts, bool backgroundSync);
    std::unique_ptr<MailSession> makeSession(const QString &dataDir);
    static void endSession(std::unique_ptr<MailSession> &session);

    DemoProviderFixture m_provider;
    std::unique_ptr<Records> m_records;
    QTemporaryDir m_cacheDir;
};

void TstMailSession::initTestCase()
{
    AppText::use(QStringLiteral("en"));
    QVERIFY(m_cacheDir.isValid());
    QVERIFY2(m_provider.start(20), qPrintable(m_provider.errorString()));
}

void TstMailSession::init()
{
    SessionStore::forgetRememberedAccounts();
    m_records = std::make_unique<Records>();
}

void TstMailSession::cleanup()
{
    m_records.reset();
}

StoredAccount TstMailSession::account(const QString &email, const QString &password) const
{
    return demoStoredAccount(m_provider, email, password);
}

void TstMailSession::storeAccounts(const QList<StoredAccount> &accounts, bool backgroundSync)
{
    for (const StoredAccount &a : accounts)
        TestTask::run(m_records->store.saveAccount(a));
    SyncPreferencesStore preferences(m_records->secure);
    TestTask::run(preferences.save(SyncPreferences().copyWith(backgroundSync)));
    TestTask::run(m_records->accounts.reload());
}

std::unique_ptr<MailSession> TstMailSession::makeSession(const QString &dataDir)
{
    MailSession::Settings settings;
    settings.dataDir = dataDir;
    settings.extraCaFile = m_provider.caFile();
    return std::make_unique<MailSession>(m_records->accounts, m_records->secure, settings);
}

void TstMailSession::endSession(std::unique_ptr<MailSession> &session)
{
    TestTask::run(session->end(), 120000);
    session.reset();
}

void TstMailSession::servicesStartInOrderAndEndInOrder_data()
{
    QTest::addColumn<bool>("backgroundSync");
    QTest::newRow("background sync on") << true;
    QTest::newRow("background sync off") << false;
}

void TstMailSession::servicesStartInOrderAndEndInOrder()
{
    QFETCH(bool, backgroundSync);
    const StoredAccount first = account(m_provider.email(), m_provider.password());
    const StoredAccount second = account(m_provider.secondEmail(), m_provider.secondPassword());
    storeAccounts({first, second}, backgroundSync);
    std::unique_ptr<MailSession> session = makeSession(m_cacheDir.path());
    QCOMPARE(emailsOf(session->accounts()), (QStringList{first.email, second.email}));

    // Nothing runs before the mail core is open: without a repository there is no background sync.
    QObject owner;
    QList<BackgroundSyncResult> results;
    const auto collect = [&results](BackgroundSyncResult result) -> QCoro::Task<void> {
        results << result;
        co_return;
    };
    TestTask::run(session->startBackgroundSync(&owner, collect));
    QVERIFY(!session->backgroundSync());

    // Two openings at once share one mail core.
    QVERIFY(!session->mailCore());
    QCoro::Task<void> firstOpening = session->openMailCore();
    QCoro::Task<void> secondOpening = session->openMailCore();
    TestTask::run(std::move(firstOpening), 60000);
    TestTask::run(std::move(secondOpening), 60000);
    MailCore *core = session->mailCore();
    QVERIFY(core);
    TestTask::run(session->openMailCore());
    QCOMPARE(session->mailCore(), core);

    // Background sync, then the realtime coordinator whose sync is the scheduler's, then IDLE.
    TestTask::run(session->startBackgroundSync(&owner, collect));
    QCOMPARE(session->backgroundSync() != nullptr, backgroundSync);
    if (backgroundSync)
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), 2, 120000); // the first cycle: one result per account
    session->startRealtimeCoordinator(&owner);
    QVERIFY(session->realtimeCoordinator());
    if (backgroundSync) {
        QTRY_VERIFY_WITH_TIMEOUT(!session->backgroundSync()->isRunning(), 60000);
        QSignalSpy cycles(session->backgroundSync(), &BackgroundSyncScheduler::cycleFinished);
        TestTask::run(session->requestImmediateSync(), 120000);
        QCOMPARE(cycles.size(), 1);
        QCOMPARE(results.size(), 4);
    } else {
        TestTask::run(session->requestImmediateSync(), 120000); // nothing to run
        QVERIFY(results.isEmpty());
    }
    TestTask::run(session->startImapIdle(&owner), 60000);
    ImapIdleManager *idle = session->idleManager();
    QVERIFY(idle);
    QTRY_VERIFY_WITH_TIMEOUT(idle->isConnected(first.identity()), 30000);

    // Only the owner stops them.
    QObject stranger;
    session->stopServices(&stranger);
    QVERIFY(!idle->isDisposed());
    QVERIFY(!session->realtimeCoordinator()->isDisposed());

    // The end: ending() first, then the coordinator, the scheduler and the IDLE manager go in that order,
    // then the mail core.
    QStringList released;
    QSignalSpy ending(session.get(), &MailSession::ending);
    connect(session->realtimeCoordinator(), &QObject::destroyed, this,
            [&released] { released << QStringLiteral("realtime"); });
    if (session->backgroundSync())
        connect(session->backgroundSync(), &QObject::destroyed, this,
                [&released] { released << QStringLiteral("scheduler"); });
    connect(idle, &QObject::destroyed, this, [&released] { released << QStringLiteral("idle"); });
    TestTask::run(session->end(), 120000);
    QCOMPARE(ending.size(), 1);
    QVERIFY(!session->mailCore());
    QTRY_COMPARE(released.size(), backgroundSync ? 3 : 2);
    QStringList expected{QStringLiteral("realtime"), QStringLiteral("scheduler"), QStringLiteral("idle")};
    if (!backgroundSync)
        expected.removeAll(QStringLiteral("scheduler"));
    QCOMPARE(released, expected);
    // An ended session starts nothing again.
    TestTask::run(session->openMailCore());
    QVERIFY(!session->mailCore());
    TestTask::run(session->end());
    QCOMPARE(ending.size(), 1);
    session.reset();
}

void TstMailSession::theSessionOutlivesItsScreens()
{
    const StoredAccount first = account(m_provider.email(), m_provider.password());
    storeAccounts({first}, true);
    std::unique_ptr<MailSession> session = makeSession(m_cacheDir.path());

    auto screen = std::make_unique<MailboxController>(m_records->store, *session, nullptr);
    TestTask::run(screen->initialize(), 120000);
    MailCore *core = session->mailCore();
    QVERIFY(core);
    QCOMPARE(screen->mailCore(), core);
    QCOMPARE(emailsOf(screen->accounts()), QStringList{first.email});
    ImapIdleManager *firstIdle = session->idleManager();
    QVERIFY(firstIdle);
    QVERIFY(session->backgroundSync());
    QTRY_VERIFY_WITH_TIMEOUT(!session->backgroundSync()->isRunning(), 60000);

    // The screen goes: its services stop, the session and its mail core stay.
    screen.reset();
    QCOMPARE(session->mailCore(), core);
    QVERIFY(firstIdle->isDisposed());
    QVERIFY(session->backgroundSync()->isDisposed());
    QVERIFY(session->realtimeCoordinator()->isDisposed());

    // The next screen runs the services again over the same mail core, and a screen that goes after its
    // successor started leaves them running.
    auto old = std::make_unique<MailboxController>(m_records->store, *session, nullptr);
    auto next = std::make_unique<MailboxController>(m_records->store, *session, nullptr);
    TestTask::run(next->initialize(), 120000);
    QCOMPARE(session->mailCore(), core);
    QVERIFY(session->idleManager() && session->idleManager() != firstIdle);
    old.reset();
    QVERIFY(!session->idleManager()->isDisposed());
    QVERIFY(!session->backgroundSync()->isDisposed());
    QCOMPARE(next->inboxMessages(first.email).isEmpty(), false);

    // The session ends under its screen: the screen lets go of it at once (as the mailbox screen does).
    connect(session.get(), &MailSession::ending, this, [&next] { next.reset(); });
    endSession(session);
    QVERIFY(!next);
}

void TstMailSession::endWaitsForRepositoryWorkUnderWay()
{
    const StoredAccount first = account(m_provider.email(), m_provider.password());
    storeAccounts({first}, false);
    QTemporaryDir dataDir;
    std::unique_ptr<MailSession> session = makeSession(dataDir.path());
    TestTask::run(session->openMailCore(), 60000);
    QVERIFY(session->mailCore());

    // A first load from the server is under way when the session ends: it finishes on a live repository
    // and store, and only then does the mail core go.
    DefaultMailRepository &repository = session->mailCore()->repository();
    QCoro::Task<MailboxLoadResult> load = repository.loadInitialMailbox(first);
    QVERIFY(repository.workInFlight().count() > 0);
    bool ended = false;
    auto ending = [&]() -> QCoro::Task<void> {
        co_await session->end();
        ended = true;
    };
    QCoro::Task<void> endingTask = ending();
    QVERIFY(!ended);
    QVERIFY(session->mailCore());
    const MailboxLoadResult loaded = TestTask::run(std::move(load), 120000);
    QVERIFY(!loaded.messages.isEmpty());
    TestTask::run(std::move(endingTask), 60000);
    QVERIFY(ended);
    QVERIFY(!session->mailCore());
    session.reset();

    // What it wrote is in the cache a new session opens.
    storeAccounts({}, false);
    std::unique_ptr<MailSession> again = makeSession(dataDir.path());
    TestTask::run(again->openMailCore(), 60000);
    const std::optional<MailboxLoadResult> cached =
        TestTask::run(again->mailCore()->repository().loadCachedInitialMailbox(first), 60000);
    QVERIFY(cached.has_value());
    QVERIFY(!cached->messages.isEmpty());
    endSession(again);
}

void TstMailSession::hostFollowsTheAccountList()
{
    const StoredAccount first = account(m_provider.email(), m_provider.password());
    const StoredAccount second = account(m_provider.secondEmail(), m_provider.secondPassword());
    QTemporaryDir dataDir;
    MailSession::Settings settings;
    settings.dataDir = dataDir.path();
    settings.extraCaFile = m_provider.caFile();
    TestTask::run(m_records->accounts.initialize());
    MailSessionHost host(m_records->accounts, m_records->secure, settings);
    QSignalSpy changed(&host, &MailSessionHost::sessionChanged);
    QVERIFY(!host.session()); // no account yet

    // The first account (sign-in): a session, whose mail core opens at once.
    storeAccounts({first}, false);
    QCOMPARE(changed.size(), 1);
    MailSession *session = host.session();
    QVERIFY(session);
    QCOMPARE(emailsOf(session->accounts()), QStringList{first.email});
    QTRY_VERIFY_WITH_TIMEOUT(session->mailCore(), 60000);

    // Another account: the same session hears of it as a value.
    QSignalSpy accountsChanged(session, &MailSession::accountsChanged);
    storeAccounts({second}, false);
    QCOMPARE(host.session(), session);
    QCOMPARE(accountsChanged.size(), 1);
    QCOMPARE(emailsOf(accountsChanged.first().first().value<QList<StoredAccount>>()),
             (QStringList{first.email, second.email}));
    // A reload that changes nothing says nothing.
    TestTask::run(session->reloadAccounts());
    QCOMPARE(accountsChanged.size(), 1);

    // Sign-out of all: the session ends and goes once its end finished.
    QSignalSpy ending(session, &MailSession::ending);
    QSignalSpy destroyed(session, &QObject::destroyed);
    TestTask::run(m_records->store.removeAccount(first.email));
    TestTask::run(m_records->store.removeAccount(second.email));
    TestTask::run(m_records->accounts.reload());
    QCOMPARE(ending.size(), 1);
    QVERIFY(!host.session());
    QCOMPARE(changed.size(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(destroyed.size(), 1, 60000);
    QCOMPARE(host.endingCount(), 0);

    // Signing in again makes a new session.
    storeAccounts({first}, false);
    QVERIFY(host.session());
    QCOMPARE(changed.size(), 3);
    // Its cache is open, and closed before the data folder goes.
    QTRY_VERIFY_WITH_TIMEOUT(host.session()->mailCore(), 60000);
    TestTask::run(host.session()->end(), 60000);
}

QTEST_MAIN(TstMailSession)
#include "tst_mail_session.moc"
