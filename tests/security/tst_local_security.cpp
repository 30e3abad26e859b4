/*
 * Tests the PIN service: which PINs are accepted, the salted hash it stores, the upgrade of an
 * older unsalted hash, growing waits after wrong PINs, and how it handles corrupt or missing
 * records and failing writes. Before each test, init empties the in-memory secure store, sets the
 * injected clock and builds the mirror, session store and service. restart rebuilds those objects
 * over the same stored values, so only what was persisted carries over. The service reads the time
 * only through the lambda that returns m_now, so tests move time by changing m_now.
 */
#include "foundation/security/local_security_service.h"
#include "foundation/security/pin_attempts.h"
#include "foundation/security/pin_hash.h"
#include "foundation/session_store.h"
#include "foundation/storage/account_mirror.h"
#include "support/memory_secure_store.h"
#include "support/run_task.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using TestTask::run;

namespace {
// Tests read and write m_secure directly under these keys, so they must match the keys the store
// writes for the hash and the attempt record.
const QString kHashKey = QStringLiteral("security_pin_hash_v1");
const QString kAttemptsKey = QStringLiteral("security_pin_attempts_v1");
using Kind = PinVerdict::Kind;
} // namespace

// The PIN service over an in-memory secure store. A "restart" makes new store and service objects over
// the same stored values, as a new process would.
class TestLocalSecurity : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Never rebuilt by restart; its values map is what survives a restart.
    MemorySecureStore m_secure;
    std::unique_ptr<AccountMirror> m_mirror;
    std::unique_ptr<SessionStore> m_store;
    std::unique_ptr<LocalSecurityService> m_service;
    QDateTime m_now;

    // The service is reset before the store because it was built over *m_store, and the store is
    // reset before the mirror is replaced because it was built over *m_mirror; the other order
    // would leave a dangling reference for a moment.
    void restart()
    {
        m_service.reset();
        m_store.reset();
        const QString folder = m_dir.path();
        m_mirror = std::make_unique<AccountMirror>([folder] { return folder; });
        m_store = std::make_unique<SessionStore>(m_secure, *m_mirror);
        // The lambda captures this, so later changes to m_now reach the service without rebuilding
        // it.
        m_service = std::make_unique<LocalSecurityService>(*m_store, [this] { return m_now; });
    }
    PinVerdict verify(const QString &pin) { return run(m_service->verifyPin(pin)); }
    QString storedHash() const { return m_secure.value(kHashKey); }
    // Reads through the store rather than the service, so it shows what was persisted.
    bool pinEnabled() { return run(m_store->readSecurityPreferences()).pinEnabled; }

private slots:
    void init()
    {
        // Cleared before restart so each test begins with no hash, no attempts and default
        // preferences.
        m_secure.values.clear();
        m_now = QDateTime(QDate(2026, 12, 17), QTime(10, 0), Qt::UTC);
        restart();
    }

    // Accepted PINs have 4 to 8 ASCII digits after outer whitespace is trimmed; digits from
    // another script, inner spaces and letters are refused.
    void pinFormat_data()
    {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("four digits") << "1234" << true;
        QTest::newRow("eight digits") << "12345678" << true;
        QTest::newRow("spaces around") << "  4321 " << true;
        QTest::newRow("three digits") << "123" << false;
        QTest::newRow("nine digits") << "123456789" << false;
        QTest::newRow("a hundred digits") << QString(100, QLatin1Char('7')) << false;
        QTest::newRow("letters") << "abcd" << false;
        QTest::newRow("digits and a letter") << "12a4" << false;
        QTest::newRow("space inside") << "12 34" << false;
        QTest::newRow("other script's digits") << QStringLiteral("\u0661\u0662\u0663\u0664") << false;
        QTest::newRow("empty") << "" << false;
    }
    // For refused rows no PIN is ever set, yet verify reports malformed rather than noPin, so the
    // format check comes before the lookup of a stored hash.
    void pinFormat()
    {
        QFETCH(QString, pin);
        QFETCH(bool, accepted);
        QCOMPARE(LocalSecurityService::isPinFormat(pin), accepted);
        if (accepted) {
            run(m_service->setPin(pin));
            QVERIFY(pinEnabled());
            QCOMPARE(verify(pin.trimmed()).kind, Kind::correct);
        } else {
            QVERIFY_THROWS_EXCEPTION(PinFormatError, run(m_service->setPin(pin)));
            QVERIFY(!m_secure.contains(kHashKey));
            QVERIFY(!pinEnabled());
            QCOMPARE(verify(pin).kind, Kind::malformed);
        }
    }

    // Preferences are saved first to show that setPin and removePin change only pinEnabled.
    void setVerifyChangeRemove()
    {
        SecurityPreferences chosen;
        chosen.lockOnStartup = true;
        chosen.autoLockMinutes = 15;
        run(m_store->saveSecurityPreferences(chosen));

        run(m_service->setPin(QStringLiteral("1234")));
        // Salted Argon2id with its parameters beside it; never the PIN or its unsalted hash.
        QVERIFY2(storedHash().startsWith(QLatin1String("$argon2id$v=19$m=")), qPrintable(storedHash()));
        QVERIFY(!storedHash().contains(QLatin1String("1234")));
        // _hash gives the older unsalted form; the stored value must not contain it.
        QVERIFY(!storedHash().contains(LocalSecurityService::_hash(QStringLiteral("1234"))));
        const QString first = storedHash();
        // The same PIN set twice must give a different stored string.
        run(m_service->setPin(QStringLiteral("1234")));
        QVERIFY(storedHash() != first); // a new salt each time

        QCOMPARE(verify(QStringLiteral("1234")).kind, Kind::correct);
        QCOMPARE(verify(QStringLiteral("4321")).kind, Kind::wrong);
        // verify trims the PIN just as setPin does.
        QCOMPARE(verify(QStringLiteral(" 1234 ")).kind, Kind::correct);

        run(m_service->setPin(QStringLiteral("55667788"))); // change
        QCOMPARE(verify(QStringLiteral("1234")).kind, Kind::wrong);
        QCOMPARE(verify(QStringLiteral("55667788")).kind, Kind::correct);

        // Removing the PIN deletes both the hash and the attempt record.
        run(m_service->removePin());
        QVERIFY(!m_secure.contains(kHashKey));
        QVERIFY(!m_secure.contains(kAttemptsKey));
        const SecurityPreferences after = run(m_store->readSecurityPreferences());
        QVERIFY(!after.pinEnabled);
        QVERIFY(after.lockOnStartup); // the other options keep their values
        QCOMPARE(after.autoLockMinutes, 15);
        QCOMPARE(verify(QStringLiteral("55667788")).kind, Kind::noPin);
    }

    // The exact output of _hash is fixed here, so any change to it fails this test rather than
    // quietly stopping stored legacy hashes from matching.
    void legacyHashIsAcceptedOnceAndReplaced()
    {
        const QString legacy = LocalSecurityService::_hash(QStringLiteral("2468"));
        QCOMPARE(legacy, QStringLiteral("a1fb4e703a9ef1fa4936801721ff285a97ac85330856674412e054892afe6972"));
        run(m_store->saveSecurityPinHash(legacy));
        run(m_store->saveSecurityPreferences(SecurityPreferences().copyWith(true)));

        // A wrong PIN against a legacy hash must not trigger the upgrade; it happens only on a
        // correct entry.
        QCOMPARE(verify(QStringLiteral("1357")).kind, Kind::wrong);
        QCOMPARE(storedHash(), legacy); // a wrong PIN changes nothing
        QCOMPARE(verify(QStringLiteral("2468")).kind, Kind::correct);
        QVERIFY2(storedHash().startsWith(QLatin1String("$argon2id$")), qPrintable(storedHash()));
        QVERIFY(!PinHash::needsUpgrade(storedHash()));
        // After the restart the upgraded hash still verifies, so the upgrade was written to the
        // store and not just kept in memory.
        restart();
        QCOMPARE(verify(QStringLiteral("2468")).kind, Kind::correct);
        QCOMPARE(verify(QStringLiteral("1357")).kind, Kind::wrong);
        QVERIFY(pinEnabled());
    }

    // Four failures cost nothing, then 30, 60, 300, 900 and 3600 seconds, capped at 3600 however
    // many follow.
    void delays_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("seconds");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("four are free") << 4 << 0;
        QTest::newRow("fifth") << 5 << 30;
        QTest::newRow("sixth") << 6 << 60;
        QTest::newRow("seventh") << 7 << 300;
        QTest::newRow("eighth") << 8 << 900;
        QTest::newRow("ninth") << 9 << 3600;
        QTest::newRow("fiftieth: never more than an hour") << 50 << 3600;
    }
    void delays()
    {
        QFETCH(int, failures);
        QFETCH(int, seconds);
        QCOMPARE(PinAttempts::delaySeconds(failures), seconds);
    }

    // The fifth wrong PIN returns a 30-second wait. After a restart and 10 seconds, 30 - 10 = 20
    // seconds remain, so the retry time is stored.
    void wrongPinsWaitAndTheWaitSurvivesARestart()
    {
        run(m_service->setPin(QStringLiteral("1234")));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(verify(QStringLiteral("0000")), (PinVerdict{Kind::wrong, 0}));
        QCOMPARE(verify(QStringLiteral("0000")), (PinVerdict{Kind::wrong, 30}));
        // While the wait runs even the right PIN is not checked.
        QCOMPARE(verify(QStringLiteral("1234")), (PinVerdict{Kind::waiting, 30}));

        restart();
        m_now = m_now.addSecs(10);
        QCOMPARE(run(m_service->secondsToWait()), 20);
        QCOMPARE(verify(QStringLiteral("1234")), (PinVerdict{Kind::waiting, 20}));
        // At 30 seconds the wait is over, and the sixth failure starts a 60-second wait.
        m_now = m_now.addSecs(20);
        QCOMPARE(verify(QStringLiteral("0000")), (PinVerdict{Kind::wrong, 60})); // sixth
        m_now = m_now.addSecs(60);
        QCOMPARE(verify(QStringLiteral("1234")).kind, Kind::correct);
        QVERIFY(!m_secure.contains(kAttemptsKey)); // a right PIN forgets the wrong ones
        // After a correct PIN clears the record, a wrong one counts as the first again, with no
        // wait.
        QCOMPARE(verify(QStringLiteral("0000")), (PinVerdict{Kind::wrong, 0}));
    }

    // Each of the nine failures is followed by an hour, longer than any wait, so each one is
    // checked. Stepping back an hour returns to the ninth failure, which left 3600 seconds.
    void clockSetBackNeverStretchesTheWait()
    {
        run(m_service->setPin(QStringLiteral("1234")));
        for (int i = 0; i < 9; ++i) {
            verify(QStringLiteral("0000"));
            m_now = m_now.addSecs(3600);
        }
        m_now = m_now.addSecs(-3600);
        QCOMPARE(run(m_service->secondsToWait()), 3600);
        // A clock moved back a year would leave a stored retry time a year and an hour away. The
        // remaining wait stays at 3600, the most the failure count allows.
        m_now = m_now.addYears(-1);
        restart();
        QCOMPARE(run(m_service->secondsToWait()), 3600); // not a year and an hour
        m_now = m_now.addSecs(3600);
        QCOMPARE(verify(QStringLiteral("1234")).kind, Kind::correct);
    }

    // A record that is not JSON, holds a negative count, or has text where numbers belong.
    void unreadableAttemptsCountAsNone_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("not JSON") << "{{{";
        QTest::newRow("negative") << R"({"failures":-4})";
        QTest::newRow("text") << R"({"failures":"many","retry_at":"soon"})";
    }
    void unreadableAttemptsCountAsNone()
    {
        QFETCH(QString, stored);
        run(m_service->setPin(QStringLiteral("1234")));
        // Written straight into the store after setPin, so the service meets the corrupt record
        // only when it reads it.
        m_secure.values.insert(kAttemptsKey, stored);
        QCOMPARE(run(m_service->secondsToWait()), 0);
        QCOMPARE(verify(QStringLiteral("1234")).kind, Kind::correct);
    }

    void aLostHashTurnsThePinOff_data()
    {
        QTest::addColumn<QString>("stored"); // "" for none
        QTest::newRow("missing") << "";
        QTest::newRow("unreadable") << "not a hash";
        QTest::newRow("cut short") << "$argon2";
    }
    // With the PIN and the second option on, a missing, unparsable or truncated hash makes
    // readPreferences turn pinEnabled off, store that, and drop the bad hash, while lockOnStartup
    // stays on.
    void aLostHashTurnsThePinOff()
    {
        QFETCH(QString, stored);
        run(m_store->saveSecurityPreferences(SecurityPreferences().copyWith(true, true)));
        if (!stored.isEmpty())
            m_secure.values.insert(kHashKey, stored);
        // Never locked out for good: no hash means no PIN, and the preferences say so from now on.
        const SecurityPreferences preferences = run(m_service->readPreferences());
        QVERIFY(!preferences.pinEnabled);
        QVERIFY(preferences.lockOnStartup);
        QVERIFY(!pinEnabled());
        QVERIFY(!m_secure.contains(kHashKey));
        QCOMPARE(verify(QStringLiteral("1234")).kind, Kind::noPin);
    }

    // If the hash write fails, setPin throws SecureStoreError and pinEnabled is not left on
    // without a hash to check.
    void storageFailuresPropagate()
    {
        m_secure.failingWrites.insert(kHashKey);
        QVERIFY_THROWS_EXCEPTION(SecureStoreError, run(m_service->setPin(QStringLiteral("1234"))));
        QVERIFY(!pinEnabled());
    }
};

// No widgets are used, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestLocalSecurity)
#include "tst_local_security.moc"
