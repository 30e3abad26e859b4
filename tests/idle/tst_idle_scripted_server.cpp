// ImapIdleManager against a scripted IMAP server on loopback: server changes become events, dispose is
// immediate, dropped and refused connections are retried with back-off, accounts are reconciled.
#include "fake_idle_server.h"
#include "idle_test_accounts.h"

#include "foundation/uncaught_errors.h"
#include "mail/sync/realtime/imap_idle_connection.h"
#include "mail/sync/realtime/imap_idle_manager.h"
#include "support/run_task.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

// init builds a fresh fake server and one plain account on it before each case, and cleanup
// deletes the server. Each case makes its own manager through makeManager().
class TstIdleScriptedServer : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void serverChangesBecomeEvents_data();
    void serverChangesBecomeEvents();
    void disposeDuringIdleIsImmediate();
    void disposeWhileServerIsSilent();
    void droppedConnectionReconnects();
    void refusedConnectionBacksOff();
    void removedAccountLosesItsConnection();
    void addressesDifferingInCaseShareOneConnection();
    void accountWithoutCredentialsGetsNoConnection();
    void foregroundChangesHealthCheckPeriod();
    void healthCheckReplacesDeadConnection();

private:
    std::unique_ptr<ImapIdleManager> makeManager();

    // The server is created in init and deleted in cleanup, so every case starts with a server
    // that has seen no connections.
    FakeIdleServer *m_server = nullptr;
    QList<StoredAccount> m_accounts;
    QList<ImapIdleEvent> m_events;
    QStringList m_errors;
    QList<int> m_delayAttempts;
    ImapIdleSettings m_settings;
};

void TstIdleScriptedServer::init()
{
    m_server = new FakeIdleServer();
    m_accounts = {IdleTestAccounts::plain(QStringLiteral("ana@example.test"), m_server->port())};
    m_events.clear();
    m_errors.clear();
    m_delayAttempts.clear();
    m_settings = ImapIdleSettings();
    // The 5 s response time-out bounds how long a worker blocked on a silent server can outlive
    // its manager.
    m_settings.responseTimeoutSeconds = 5;
    // Retries wait 20 ms, so they happen within the test's waits, and every attempt number is
    // recorded for the checks.
    m_settings.reconnectDelay = [this](int attempt) {
        m_delayAttempts << attempt;
        return std::chrono::milliseconds(20);
    };
}

void TstIdleScriptedServer::cleanup()
{
    // The accepted sockets are children of the server's QTcpServer, so deleting the server closes
    // them as well.
    delete m_server;
    m_server = nullptr;
    // Every worker thread ends once its manager is gone (the silent case after its response time-out).
    QTRY_COMPARE_WITH_TIMEOUT(ImapIdleConnection::runningThreads(), 0, 10000);
}

std::unique_ptr<ImapIdleManager> TstIdleScriptedServer::makeManager()
{
    // Errors are stored with the account's address in front, and events are stored in arrival
    // order.
    return std::make_unique<ImapIdleManager>([this] { return m_accounts; },
                                             [this](const StoredAccount &account, const QString &message) {
                                                 m_errors << account.email + QStringLiteral(": ") + message;
                                             },
                                             [this](const ImapIdleEvent &event) { m_events << event; },
                                             m_settings);
}

void TstIdleScriptedServer::serverChangesBecomeEvents_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<ImapIdleEvent::Kind>("kind");
    QTest::newRow("new message") << QByteArray("* 4 EXISTS") << ImapIdleEvent::Kind::newMessage;
    QTest::newRow("expunged") << QByteArray("* 2 EXPUNGE") << ImapIdleEvent::Kind::messagesVanished;
    // Each untagged line pushed during IDLE maps to one event kind: EXISTS to a new message,
    // EXPUNGE to vanished messages, FETCH to updated flags.
    QTest::newRow("flags") << QByteArray("* 1 FETCH (FLAGS (\\Seen))") << ImapIdleEvent::Kind::flagsUpdated;
}

void TstIdleScriptedServer::serverChangesBecomeEvents()
{
    QFETCH(QByteArray, line);
    QFETCH(ImapIdleEvent::Kind, kind);
    auto manager = makeManager();
    // start() may complete before IDLE reaches the server, so idling is polled rather than checked
    // once.
    TestTask::run(manager->start());
    QCOMPARE(manager->connectedKeys(), QStringList{QStringLiteral("ana@example.test")});
    QTRY_VERIFY(m_server->idling());
    m_server->push(line);
    QTRY_COMPARE(m_events.size(), 1);
    QCOMPARE(m_events.first(), (ImapIdleEvent{QStringLiteral("ana@example.test"), kind}));
    // The connection goes back to IDLE and keeps reporting.
    QTRY_VERIFY(m_server->idling());
    QVERIFY(m_errors.isEmpty());
    // Still one connection, so the event caused no reconnect.
    QCOMPARE(m_server->connections(), 1);
}

void TstIdleScriptedServer::disposeDuringIdleIsImmediate()
{
    auto manager = makeManager();
    TestTask::run(manager->start());
    QTRY_VERIFY(m_server->idling());
    QElapsedTimer clock;
    clock.start();
    // dispose must return quickly although the worker is blocked in IDLE. Its thread must then end
    // and its socket close on the server.
    manager->dispose();
    QVERIFY(clock.elapsed() < 1000);
    QTRY_COMPARE_WITH_TIMEOUT(ImapIdleConnection::runningThreads(), 0, 1000);
    QVERIFY(clock.elapsed() < 1000);
    QTRY_COMPARE(m_server->openClients(), 0);
    QVERIFY(manager->connectedKeys().isEmpty());
    QVERIFY(m_errors.isEmpty());
}

void TstIdleScriptedServer::disposeWhileServerIsSilent()
{
    m_server->setSilent(true);
    auto manager = makeManager();
    // start() would never complete against a silent server, so it is run detached instead of
    // awaited.
    UncaughtErrors::runDetached(manager->start()); // stays pending: the server never greets
    QTRY_COMPARE(m_server->connections(), 1);
    QElapsedTimer clock;
    clock.start();
    manager->dispose();
    // Destroying the manager right after dispose must not block either, although its worker still
    // waits for a greeting. That thread ends on the response time-out, which cleanup waits for.
    manager.reset();
    QVERIFY(clock.elapsed() < 1000);
    QVERIFY(m_errors.isEmpty());
}

void TstIdleScriptedServer::droppedConnectionReconnects()
{
    auto manager = makeManager();
    TestTask::run(manager->start());
    QTRY_VERIFY(m_server->idling());
    // The abort makes the worker report one error and ask the delay function for attempt 1.
    m_server->dropClients();
    QTRY_COMPARE(m_errors.size(), 1);
    QCOMPARE(m_delayAttempts, QList<int>{1});
    QTRY_COMPARE(m_server->connections(), 2);
    QTRY_VERIFY(m_server->idling());
    QTRY_VERIFY(manager->isConnected(QStringLiteral("ana@example.test")));
    QCOMPARE(manager->attempts(QStringLiteral("ana@example.test")), 0);
    // After the reconnect, the attempt count is back to 0 and no retry timer is left.
    QVERIFY(!manager->hasReconnectTimer(QStringLiteral("ana@example.test")));
    // A second drop starts counting from 1 again.
    m_server->dropClients();
    QTRY_COMPARE(m_server->connections(), 3);
    // Because the count was reset, the second drop asks again for attempt 1.
    QCOMPARE(m_delayAttempts, (QList<int>{1, 1}));
}

void TstIdleScriptedServer::refusedConnectionBacksOff()
{
    quint16 closedPort = 0;
    {
        // Listening on port 0 and closing again yields a local port that was just free, so a
        // connection to it is refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    m_accounts = {IdleTestAccounts::plain(QStringLiteral("bo@example.test"), closedPort)};
    auto manager = makeManager();
    TestTask::run(manager->start());
    QTRY_VERIFY(m_delayAttempts.size() >= 3);
    // Each refused try raises the attempt by one (1, 2, 3) and is reported as an error.
    QCOMPARE(m_delayAttempts.mid(0, 3), (QList<int>{1, 2, 3}));
    QVERIFY(m_errors.size() >= 3);
    manager->dispose();
    // dispose cancels the pending retry timer and clears the attempt count.
    QVERIFY(!manager->hasReconnectTimer(QStringLiteral("bo@example.test")));
    QCOMPARE(manager->attempts(QStringLiteral("bo@example.test")), 0);
}

void TstIdleScriptedServer::removedAccountLosesItsConnection()
{
    FakeIdleServer second;
    m_accounts << IdleTestAccounts::plain(QStringLiteral("bea@example.test"), second.port());
    auto manager = makeManager();
    TestTask::run(manager->start());
    QCOMPARE(manager->connectedKeys(),
             (QStringList{QStringLiteral("ana@example.test"), QStringLiteral("bea@example.test")}));
    m_accounts.removeFirst();
    // The removed account's connection closes while the other account's connection stays open.
    manager->setForeground(true); // reconciles at once
    QCOMPARE(manager->connectedKeys(), QStringList{QStringLiteral("bea@example.test")});
    QTRY_COMPARE(m_server->openClients(), 0);
    QCOMPARE(second.openClients(), 1);
    QVERIFY(m_errors.isEmpty());
}

void TstIdleScriptedServer::addressesDifferingInCaseShareOneConnection()
{
    // The added address differs only in case, so it maps to the same key and the server sees a
    // single connection.
    m_accounts << IdleTestAccounts::plain(QStringLiteral("Ana@Example.TEST"), m_server->port());
    auto manager = makeManager();
    TestTask::run(manager->start());
    QCOMPARE(manager->connectedKeys(), QStringList{QStringLiteral("ana@example.test")});
    QCOMPARE(m_server->connections(), 1);
}

void TstIdleScriptedServer::accountWithoutCredentialsGetsNoConnection()
{
    // Without a password no connection is tried and no error is reported, yet the health check is
    // still armed.
    m_accounts.first().mailPassword.clear();
    auto manager = makeManager();
    TestTask::run(manager->start());
    QVERIFY(manager->connectedKeys().isEmpty());
    QCOMPARE(m_server->connections(), 0);
    QVERIFY(m_errors.isEmpty());
    QVERIFY(manager->healthCheckArmed());
}

void TstIdleScriptedServer::foregroundChangesHealthCheckPeriod()
{
    auto manager = makeManager();
    TestTask::run(manager->start());
    // Health checks run every 20 minutes in the foreground and every 30 in the background, and the
    // manager starts in the foreground.
    QCOMPARE(manager->healthCheckInterval(), std::chrono::milliseconds(20min));
    manager->setForeground(false);
    QVERIFY(manager->healthCheckArmed());
    QCOMPARE(manager->healthCheckInterval(), std::chrono::milliseconds(30min));
    manager->setForeground(true);
    QCOMPARE(manager->healthCheckInterval(), std::chrono::milliseconds(20min));
    manager->dispose();
    QVERIFY(!manager->healthCheckArmed());
    // After dispose, setForeground changes nothing, so the state stays foreground from the last
    // call.
    manager->setForeground(false); // ignored once disposed
    QVERIFY(manager->isForeground());
}

void TstIdleScriptedServer::healthCheckReplacesDeadConnection()
{
    // A dropped connection whose reconnect is still far off is opened again by the next health check.
    m_settings.foregroundHealthCheck = 100ms;
    // A 10-minute reconnect delay outlasts the test's waits, so the second connection can only
    // come from the 100 ms foreground health check.
    m_settings.reconnectDelay = [this](int attempt) {
        m_delayAttempts << attempt;
        return std::chrono::milliseconds(10min);
    };
    auto manager = makeManager();
    TestTask::run(manager->start());
    QTRY_VERIFY(m_server->idling());
    m_server->dropClients();
    QTRY_COMPARE(m_server->connections(), 2);
    QTRY_VERIFY(manager->isConnected(QStringLiteral("ana@example.test")));
    // The drop asked for one delay, and the health check reconnected without asking for another.
    QCOMPARE(m_delayAttempts, QList<int>{1});
}

// Only an event loop is needed here, no GUI.
QTEST_GUILESS_MAIN(TstIdleScriptedServer)
#include "tst_idle_scripted_server.moc"
