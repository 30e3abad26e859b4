// The secure store, session store and mirror against a real Secret Service (gnome-keyring on a
// private session bus).
#include "foundation/keychain_secure_store.h"
#include "foundation/session_store.h"
#include "foundation/storage/account_mirror.h"
#include "support/files_containing.h"
#include "support/keyring_fixture.h"
#include "support/run_task.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using TestTask::run;

namespace {
// The process id in the password makes the value differ per run, so a file left over from another
// run cannot match the disk search. The non-ASCII letters exercise UTF-8 encoding.
const QString kPassword = QStringLiteral("Mbrojtje-ë-%1-fjalëkalim").arg(QCoreApplication::applicationPid());

// Both the access token and the mail password contain kPassword, so a copy of either secret on
// disk shows up in filesContaining.
StoredAccount account(const QString &email)
{
    StoredAccount a;
    a.email = email;
    a.accessToken = QStringLiteral("api-token-") + kPassword;
    a.imapHost = QStringLiteral("127.0.0.1");
    a.imapPort = 10993;
    a.mailPassword = kPassword;
    a.smtpHost = QStringLiteral("127.0.0.1");
    return a;
}

} // namespace

class TestKeychainSession : public QObject {
    Q_OBJECT

    std::unique_ptr<KeyringFixture> m_keyring;
    // The mirror writes its plain files into this folder, and the test scans it for the password.
    QTemporaryDir m_data;
    KeychainSecureStore m_secure;
    std::unique_ptr<AccountMirror> m_mirror;
    std::unique_ptr<SessionStore> m_store;

private Q_SLOTS:
    void initTestCase()
    {
        m_keyring = std::make_unique<KeyringFixture>(KeyringFixture::Mode::withSecretService);
        QVERIFY2(m_keyring->start(), qPrintable(m_keyring->error()));
        const QString folder = m_data.path();
        // The mirror takes a function that returns its folder. The lambda captures the path by
        // value.
        m_mirror = std::make_unique<AccountMirror>([folder] { return folder; });
        m_store = std::make_unique<SessionStore>(m_secure, *m_mirror);
    }

    void cleanupTestCase()
    {
        // The store is torn down while the keyring is still running, and only then is the keyring
        // stopped.
        m_store.reset();
        m_keyring.reset();
    }

    void secureStoreBasics()
    {
        const QString key = QStringLiteral("vontari_test_basic");
        // A key that was never written reads as nullopt rather than throwing.
        QCOMPARE(run(m_secure.read(key)), std::nullopt);
        run(m_secure.write(key, QStringLiteral("vlerë ✓ {\"json\":true}")));
        // The value mixes non-ASCII text with JSON quoting to show that it comes back unchanged.
        QCOMPARE(run(m_secure.read(key)), std::optional<QString>(QStringLiteral("vlerë ✓ {\"json\":true}")));
        // A second write to the same key replaces the first value.
        run(m_secure.write(key, QStringLiteral("second")));
        QCOMPARE(run(m_secure.read(key)), std::optional<QString>(QStringLiteral("second")));
        run(m_secure.remove(key));
        QCOMPARE(run(m_secure.read(key)), std::nullopt);
        run(m_secure.remove(key)); // absent keys are fine
    }

    void accountWriteReadRemoveCycle()
    {
        run(m_store->saveAccount(account(QStringLiteral("Ana@Example.com"))));
        run(m_store->saveAccount(account(QStringLiteral("bob@example.com"))));
        SessionStore::forgetRememberedAccounts(); // read from the keyring, not from memory
        const auto accounts = run(m_store->readAccounts());
        QCOMPARE(accounts.size(), 2);
        // Order is kept: the first saved account comes first. It is compared field by field with a
        // freshly built copy.
        QCOMPARE(accounts.first(), account(QStringLiteral("Ana@Example.com")));
        // Both keys must hold the same text, so saving writes the account list under each of them.
        QCOMPARE(run(m_secure.read(QStringLiteral("mail_accounts_v5_atomic"))),
                 run(m_secure.read(QStringLiteral("mail_accounts_v3"))));
        // The account saved last becomes the active one.
        QCOMPARE(run(m_store->readActiveAccount())->email, QStringLiteral("bob@example.com"));

        // The plain files hold no secret.
        QVERIFY(QFile::exists(m_data.filePath(QString::fromLatin1(AccountMirror::kFileName))));
        // An empty list means neither the token nor the password reached any file under the data
        // folder.
        QCOMPARE(filesContaining(m_data.path(), kPassword.toUtf8()), QStringList());

        run(m_store->removeAccount(QStringLiteral("BOB@example.com")));
        SessionStore::forgetRememberedAccounts();
        QCOMPARE(run(m_store->readAccounts()).size(), 1);
        // With the active account removed, the remaining account becomes active and keeps its
        // stored spelling.
        QCOMPARE(run(m_store->readActiveEmail()), std::optional<QString>(QStringLiteral("Ana@Example.com")));
        run(m_store->removeAccount(QStringLiteral("ana@example.com")));
        SessionStore::forgetRememberedAccounts();
        QVERIFY(run(m_store->readAccounts()).isEmpty());
        // Removing the last account also deletes the active e-mail entry.
        QCOMPARE(run(m_secure.read(QStringLiteral("active_email_v3"))), std::nullopt);
    }

    void lostKeyringEntriesAreOfferedForReauth()
    {
        run(m_store->saveAccount(account(QStringLiteral("cid@example.com"))));
        // With both keyring copies of the list gone, the store can still name the account but has
        // no secrets for it. It therefore offers the account with an empty password and token.
        run(m_secure.remove(QStringLiteral("mail_accounts_v5_atomic")));
        run(m_secure.remove(QStringLiteral("mail_accounts_v3")));
        SessionStore::forgetRememberedAccounts();
        const auto reauth = run(m_store->readAccountsNeedingReauth());
        QCOMPARE(reauth.size(), 1);
        QCOMPARE(reauth.first().email, QStringLiteral("cid@example.com"));
        QVERIFY(reauth.first().mailPassword.isEmpty());
        QVERIFY(reauth.first().accessToken.isEmpty());
    }

    void preferencesRoundTrip()
    {
        // copyWith takes its fields by position, and nullopt leaves that field as it was in the
        // default object.
        const auto security = SecurityPreferences().copyWith(true, std::nullopt, false, 15);
        run(m_store->saveSecurityPreferences(security));
        QCOMPARE(run(m_store->readSecurityPreferences()), security);
        run(m_store->saveThemePreference(AppThemePreference::dark));
        QCOMPARE(run(m_store->readThemePreference()), AppThemePreference::dark);
        run(m_store->saveLanguageCode(QStringLiteral("sq")));
        QCOMPARE(run(m_store->readLanguageCode()), std::optional<QString>(QStringLiteral("sq")));
        run(m_store->saveBlockedSenders({QStringLiteral("Spam@X.com")}));
        QCOMPARE(run(m_store->readBlockedSenders()), QSet<QString>{QStringLiteral("spam@x.com")});
        run(m_store->addRecentMailSearch(QStringLiteral("faturë")));
        QCOMPARE(run(m_store->readRecentMailSearches()), QStringList{QStringLiteral("faturë")});
    }

    void nonJsonValuesReadAsDefaults()
    {
        // Each key holds text that is not JSON. Every matching read must fall back to its type's
        // default instead of throwing.
        for (const char *key : {"notification_preferences", "swipe_preferences", "privacy_preferences_v1",
                                "pinned_messages_v1"}) {
            run(m_secure.write(QString::fromLatin1(key), QStringLiteral("not json at all")));
        }
        QCOMPARE(run(m_store->readNotificationPreferences()), NotificationPreferences());
        QCOMPARE(run(m_store->readSwipePreferences()), SwipePreferences());
        QCOMPARE(run(m_store->readPrivacyPreferences()), PrivacyPreferences());
        QVERIFY(run(m_store->readPinnedMessageKeys()).isEmpty());
    }

    void deviceIdIsStable()
    {
        const QString id = run(m_store->getOrCreateDeviceId());
        // The id must be exactly 48 lower-case hex digits.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{48}$")).match(id).hasMatch());
        QCOMPARE(run(m_store->getOrCreateDeviceId()), id);
        run(m_secure.remove(QStringLiteral("device_id")));
        // Deleting the stored entry does not change the id. The next call returns the same value
        // and writes it back under device_id, as the following read confirms.
        QCOMPARE(run(m_store->getOrCreateDeviceId()), id);
        QCOMPARE(run(m_secure.read(QStringLiteral("device_id"))), std::optional<QString>(id));
    }
};

QTEST_GUILESS_MAIN(TestKeychainSession)
#include "tst_keychain_session.moc"
