/*
 * Runs AccountEngine and AccountSession against a SessionStore built on an in-memory secure store
 * and an account mirror in a fresh temporary folder for each test. The status rows map a password
 * and an expiry string to a session status at a fixed instant. The other tests seed accounts
 * through the store and check which session is active, what is written back under active_email_v3,
 * how many change signals fire, and how the memory store's read, write and failure counters
 * behave. These cover concurrent initialize and reload calls and a failing write.
 */
#include "foundation/account/account_engine.h"
#include "foundation/session_store.h"
#include "foundation/storage/account_mirror.h"
#include "support/memory_secure_store.h"
#include "support/run_task.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using TestTask::run;

// QTest columns of this enum type need it registered as a metatype.
Q_DECLARE_METATYPE(AccountSessionStatus)

namespace {
// Gives an account a host and a password, so it counts as having credentials unless the password
// is cleared.
StoredAccount account(const QString &email)
{
    StoredAccount a;
    a.email = email;
    a.imapHost = QStringLiteral("imap.example.com");
    a.mailPassword = QStringLiteral("pw");
    return a;
}
} // namespace

class TestAccountEngine : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MemorySecureStore> m_secure;
    std::unique_ptr<AccountMirror> m_mirror;
    std::unique_ptr<SessionStore> m_store;

    // Saves in the given order; the fallback test expects the first address saved to become
    // active.
    void storeAccounts(const QStringList &emails)
    {
        for (const QString &email : emails) {
            run(m_store->saveAccount(account(email)));
        }
    }

private Q_SLOTS:
    // Runs before each test: clears the store's remembered accounts and builds new objects, the
    // mirror reading its folder through a lambda that holds the path by value.
    void init()
    {
        SessionStore::forgetRememberedAccounts();
        m_dir = std::make_unique<QTemporaryDir>();
        m_secure = std::make_unique<MemorySecureStore>();
        const QString folder = m_dir->path();
        m_mirror = std::make_unique<AccountMirror>([folder] { return folder; });
        m_store = std::make_unique<SessionStore>(*m_secure, *m_mirror);
    }

    void status_data()
    {
        QTest::addColumn<QString>("expiresAt");
        QTest::addColumn<bool>("credentials");
        QTest::addColumn<AccountSessionStatus>("status");
        // now = 2026-06-01T12:00:00Z
        QTest::newRow("no credentials")
            << "2030-01-01T00:00:00Z" << false << AccountSessionStatus::missingCredentials;
        // A blank or unparsable expiry does not lower the status; only a readable time does.
        QTest::newRow("no expiry") << "" << true << AccountSessionStatus::active;
        QTest::newRow("unparsable expiry") << "next week" << true << AccountSessionStatus::active;
        // An expiry equal to now already counts as expired.
        QTest::newRow("expired at now") << "2026-06-01T12:00:00Z" << true << AccountSessionStatus::expired;
        QTest::newRow("expired before")
            << "2026-05-01T00:00:00.000Z" << true << AccountSessionStatus::expired;
        // The expiring-soon window includes its end: exactly 24 hours ahead is soon, one second
        // more is active.
        QTest::newRow("exactly 24 hours")
            << "2026-06-02T12:00:00Z" << true << AccountSessionStatus::expiringSoon;
        QTest::newRow("24 hours and a second")
            << "2026-06-02T12:00:01Z" << true << AccountSessionStatus::active;
        // The offset is applied first: 14:00 at +02:00 is 12:00Z the next day, exactly 24 hours
        // ahead.
        QTest::newRow("offset expiry")
            << "2026-06-02T14:00:00+02:00" << true << AccountSessionStatus::expiringSoon;
        QTest::newRow("soon") << "2026-06-01T13:00:00Z" << true << AccountSessionStatus::expiringSoon;
    }
    void status()
    {
        QFETCH(QString, expiresAt);
        QFETCH(bool, credentials);
        StoredAccount a = account(QStringLiteral("a@b.c"));
        a.expiresAt = expiresAt;
        if (!credentials) {
            a.mailPassword.clear();
        }
        const QDateTime now(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
        // Compares against the status column of the current row.
        QTEST(AccountSession::fromAccount(a, now).status, "status");
    }

    void loadPicksStoredActiveAccount()
    {
        storeAccounts({"ana@example.com", "bob@example.com"});
        // Stored with spaces and capitals; it must still match ana and be written back trimmed and
        // lower-cased.
        m_secure->values.insert("active_email_v3", QStringLiteral(" ANA@example.com "));
        AccountEngine engine(*m_store);
        QSignalSpy changed(&engine, &AccountEngine::changed);
        run(engine.initialize());
        QVERIFY(engine.isInitialized());
        // One initialize gives exactly one change signal.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(engine.sessions().size(), 2);
        QCOMPARE(engine.activeSession()->account.email, QStringLiteral("ana@example.com"));
        QCOMPARE(m_secure->value("active_email_v3"), QStringLiteral("ana@example.com"));
    }

    void unmatchedActiveAddressFallsBackToFirstAndIsWritten()
    {
        storeAccounts({"ana@example.com", "bob@example.com"});
        // No stored account has this address, so the first saved one is chosen and written back in
        // its place.
        m_secure->values.insert("active_email_v3", QStringLiteral("gone@example.com"));
        AccountEngine engine(*m_store);
        run(engine.initialize());
        QCOMPARE(engine.activeSession()->account.email, QStringLiteral("ana@example.com"));
        QCOMPARE(m_secure->value("active_email_v3"), QStringLiteral("ana@example.com"));
    }

    void noAccountsWritesNothing()
    {
        AccountEngine engine(*m_store);
        run(engine.initialize());
        QVERIFY(engine.isInitialized());
        QVERIFY(!engine.hasAccounts());
        QCOMPARE(engine.activeSession(), std::nullopt);
        // With no accounts, initialize writes nothing to the secure store and leaves the mirror
        // empty.
        QCOMPARE(m_secure->writeCount, 0);
        QVERIFY(m_mirror->read().isEmpty());
    }

    void concurrentInitializeSharesOneLoad()
    {
        storeAccounts({"ana@example.com"});
        // Held answers keep the first load pending while the second initialize call starts.
        m_secure->answerLater = true;
        AccountEngine engine(*m_store);
        QSignalSpy changed(&engine, &AccountEngine::changed);
        const int readsBefore = m_secure->readCount;
        auto both = [&]() -> QCoro::Task<void> {
            auto first = engine.initialize();
            auto second = engine.initialize();
            co_await first;
            co_await second;
        };
        run(both());
        // Both calls share one load: one signal, and the read count of that load becomes the unit
        // below.
        QCOMPARE(changed.count(), 1);
        const int readsOfOneLoad = m_secure->readCount - readsBefore;

        // reload waits for a pending load, then loads again.
        auto reloadWhilePending = [&]() -> QCoro::Task<void> {
            auto pending = engine.initialize();
            co_await engine.reload();
            co_await pending;
        };
        run(reloadWhilePending());
        // Two more signals: the pending initialize's load and the separate load run by reload,
        // which makes three in all.
        QCOMPARE(changed.count(), 3);
        // Three loads' worth of reads proves reload did not reuse the pending load.
        QCOMPARE(m_secure->readCount - readsBefore, 3 * readsOfOneLoad);
    }

    void accountListTravelsAsValues()
    {
        AccountEngine engine(*m_store);
        QSignalSpy accountsChanged(&engine, &AccountEngine::accountsChanged);
        run(engine.initialize());
        // An initialize with no account does not announce a list.
        QCOMPARE(accountsChanged.count(), 0); // still no account
        QVERIFY(engine.accounts().isEmpty());

        storeAccounts({"ana@example.com", "bob@example.com"});
        run(engine.reload());
        QCOMPARE(accountsChanged.count(), 1);
        // The list travels inside the signal's first argument as a value and must equal what
        // accounts() returns.
        const QList<StoredAccount> announced = accountsChanged.last().first().value<QList<StoredAccount>>();
        QCOMPARE(announced, engine.accounts());
        QCOMPARE(announced.size(), 2);
        QCOMPARE(announced.first().email, QStringLiteral("ana@example.com"));

        // The same list again says nothing; a removal says it.
        run(engine.reload());
        QCOMPARE(accountsChanged.count(), 1);
        run(m_store->removeAccount(QStringLiteral("ana@example.com")));
        run(engine.reload());
        QCOMPARE(accountsChanged.count(), 2);
        QCOMPARE(accountsChanged.last().first().value<QList<StoredAccount>>().size(), 1);
    }

    void activeAddressWriteErrorPropagatesWithoutNotifying()
    {
        storeAccounts({"ana@example.com"});
        // Only writes of the active address fail; reads still succeed.
        m_secure->failingWrites.insert("active_email_v3");
        AccountEngine engine(*m_store);
        QSignalSpy changed(&engine, &AccountEngine::changed);
        // The write error reaches the caller, the engine stays uninitialized, and no change signal
        // fires.
        QVERIFY_THROWS_EXCEPTION(SecureStoreError, run(engine.initialize()));
        QVERIFY(!engine.isInitialized());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(engine.sessions().size(), 1); // the new sessions are in place
        // A later attempt starts a new load, and announces the list the failed one did not.
        QSignalSpy accountsChanged(&engine, &AccountEngine::accountsChanged);
        m_secure->failingWrites.clear();
        run(engine.initialize());
        QVERIFY(engine.isInitialized());
        // One announcement, since the failed attempt never sent its list.
        QCOMPARE(accountsChanged.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestAccountEngine)
#include "tst_account_engine.moc"
