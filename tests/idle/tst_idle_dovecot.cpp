// The realtime path against the demo provider's Dovecot over TLS: a message appended by a second client
// reaches the sync action through IDLE and the debounce, dispose during IDLE is immediate, and a
// connection the server drops is opened again.
#include "tcp_relay.h"

#include "foundation/localization.h"
#include "mail/protocol/records/mailbox.h"
#include "mail/protocol/services/imap_connection.h"
#include "mail/protocol/services/mail_worker_pool.h"
#include "mail/sync/realtime/imap_idle_connection.h"
#include "mail/sync/realtime/imap_idle_manager.h"
#include "mail/sync/realtime/realtime_mail_coordinator.h"
#include "support/demo_provider_fixture.h"
#include "support/run_task.h"

#include <QElapsedTimer>
#include <QTest>
#include <QUuid>

#include <memory>

using namespace std::chrono_literals;

// Each case builds its own manager and coordinator through wire(), and cleanup destroys them. The
// provider is started once for all cases.
class TstIdleDovecot : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void appendedMessageReachesSync();
    void disposeDuringIdleWithinASecond();
    void droppedConnectionIsOpenedAgain();

private:
    StoredAccount account(quint16 port) const;
    void wire(const QList<StoredAccount> &accounts);
    void appendMessage();

    DemoProviderFixture m_provider;
    std::unique_ptr<ImapIdleManager> m_manager;
    std::unique_ptr<RealtimeMailCoordinator> m_coordinator;
    int m_syncs = 0;
    QStringList m_errors;
    QList<int> m_delayAttempts;
};

void TstIdleDovecot::initTestCase()
{
    AppText::use(QStringLiteral("en"));
    // A failure here stops every case, with the provider's own error as the message.
    QVERIFY2(m_provider.start(5), qPrintable(m_provider.errorString()));
}

void TstIdleDovecot::init()
{
    m_syncs = 0;
    m_errors.clear();
    m_delayAttempts.clear();
}

void TstIdleDovecot::cleanup()
{
    // The manager goes first because its event callback holds a raw pointer to the coordinator.
    m_manager.reset();
    m_coordinator.reset();
    // Worker threads can outlive the manager briefly. Waiting here keeps one case's thread from
    // counting in the next case, which compares runningThreads to 1.
    QTRY_COMPARE_WITH_TIMEOUT(ImapIdleConnection::runningThreads(), 0, 10000);
}

StoredAccount TstIdleDovecot::account(quint16 port) const
{
    StoredAccount account;
    account.email = m_provider.email();
    account.mailPassword = m_provider.password();
    account.imapHost = m_provider.mailHost();
    account.imapPort = port;
    // The IDLE account goes over TLS to the provider and trusts the provider's CA through the
    // settings built in wire().
    account.imapSecurity = QStringLiteral("ssl");
    return account;
}

// Events go to the coordinator, whose sync action counts, as the mailbox screen wires them.
void TstIdleDovecot::wire(const QList<StoredAccount> &accounts)
{
    m_coordinator = std::make_unique<RealtimeMailCoordinator>([this]() -> QCoro::Task<void> {
        ++m_syncs;
        co_return;
    });
    ImapIdleSettings settings;
    settings.extraCaFile = m_provider.caFile();
    // Every reconnect waits only 50 ms, so a dropped connection comes back within the test's
    // waits, and each attempt number is recorded.
    settings.reconnectDelay = [this](int attempt) {
        m_delayAttempts << attempt;
        return std::chrono::milliseconds(50);
    };
    RealtimeMailCoordinator *coordinator = m_coordinator.get();
    // The account list is captured by value, so the manager sees the same accounts for the whole
    // case.
    m_manager = std::make_unique<ImapIdleManager>(
        [accounts] { return accounts; },
        [this](const StoredAccount &, const QString &message) { m_errors << message; },
        [coordinator](const ImapIdleEvent &) { coordinator->requestSync(); }, settings);
}

void TstIdleDovecot::appendMessage()
{
    MailServerSettings settings;
    settings.host = m_provider.mailHost();
    settings.port = m_provider.imapsPort();
    settings.socketType = MailSocketType::implicitTls;
    settings.userName = m_provider.email();
    settings.password = m_provider.password();
    settings.extraCaFile = m_provider.caFile();
    // Fresh UUIDs in the subject and the Message-ID keep every appended message distinct.
    const QByteArray message = "From: Lena <lena@example.test>\r\nTo: " + m_provider.email().toUtf8() +
                               "\r\nSubject: IDLE " + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) +
                               "\r\nMessage-ID: <" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) +
                               "@example.test>\r\n\r\nHello from the second client.\r\n";
    // The append runs on a mail worker with its own connection, so it acts as a second client,
    // independent of the IDLE one.
    auto work = [settings, message] {
        ImapConnection connection(settings);
        connection.connect();
        connection.append(QStringLiteral("INBOX"), message, {});
        connection.disconnect();
        return true;
    };
    QVERIFY(TestTask::run(runMailWorker<bool>(std::move(work)), 30000));
}

void TstIdleDovecot::appendedMessageReachesSync()
{
    wire({account(m_provider.imapsPort())});
    TestTask::run(m_manager->start(), 30000);
    // Connections are keyed by the lower-cased address.
    const QString key = m_provider.email().toLower();
    QCOMPARE(m_manager->connectedKeys(), QStringList{key});
    appendMessage();
    QTRY_COMPARE_WITH_TIMEOUT(m_syncs, 1, 15000);
    // Once the first sync has run, nothing may be left to fire. A lingering debounce or pending
    // request would push m_syncs past 1.
    QTRY_VERIFY(!m_coordinator->isDebouncing() && !m_coordinator->isPending());
    QCOMPARE(m_syncs, 1);
    // The connection is back in IDLE: a second message is seen as well.
    appendMessage();
    QTRY_COMPARE_WITH_TIMEOUT(m_syncs, 2, 15000);
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(QLatin1Char('\n'))));
}

void TstIdleDovecot::disposeDuringIdleWithinASecond()
{
    wire({account(m_provider.imapsPort())});
    TestTask::run(m_manager->start(), 30000);
    QVERIFY(m_manager->isConnected(m_provider.email().toLower()));
    // Exactly one worker thread, for the single account, runs before dispose.
    QCOMPARE(ImapIdleConnection::runningThreads(), 1);
    QElapsedTimer clock;
    clock.start();
    m_manager->dispose();
    m_coordinator->dispose();
    QVERIFY(clock.elapsed() < 1000);
    // dispose() must return quickly, and the IDLE worker thread must also end within the same
    // second.
    QTRY_COMPARE_WITH_TIMEOUT(ImapIdleConnection::runningThreads(), 0, 1000);
    QVERIFY(clock.elapsed() < 1000);
    QVERIFY(m_errors.isEmpty());
}

void TstIdleDovecot::droppedConnectionIsOpenedAgain()
{
    // The relay sits between the manager and the provider, so the test can cut the link without
    // touching the server.
    TcpRelay relay(m_provider.mailHost(), m_provider.imapsPort());
    wire({account(relay.port())});
    TestTask::run(m_manager->start(), 30000);
    const QString key = m_provider.email().toLower();
    QVERIFY(m_manager->isConnected(key));
    QCOMPARE(relay.connections(), 1);

    // Cutting the link must give exactly one error report and one delay request, for attempt 1.
    relay.dropAll();
    QTRY_COMPARE_WITH_TIMEOUT(m_errors.size(), 1, 15000);
    QCOMPARE(m_delayAttempts, QList<int>{1});
    QTRY_COMPARE_WITH_TIMEOUT(relay.connections(), 2, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(m_manager->isConnected(key), 15000);
    // A successful reconnect resets the attempt count to 0.
    QCOMPARE(m_manager->attempts(key), 0);

    // The new connection reports new mail like the first one did.
    const int before = m_syncs;
    appendMessage();
    // Only growth past the earlier count is required, which shows that the new connection delivers
    // events.
    QTRY_VERIFY_WITH_TIMEOUT(m_syncs > before, 15000);
}

QTEST_GUILESS_MAIN(TstIdleDovecot)
#include "tst_idle_dovecot.moc"
