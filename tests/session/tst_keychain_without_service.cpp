// Without any Secret Service on the session bus, nothing secret may be written anywhere.
#include "foundation/keychain_secure_store.h"
#include "foundation/localization.h"
#include "foundation/session_store.h"
#include "foundation/storage/account_mirror.h"
#include "support/files_containing.h"
#include "support/keyring_fixture.h"
#include "support/run_task.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using TestTask::run;

namespace {
// A fixed ASCII marker, so it can be searched for as raw bytes in every file under both temporary
// folders.
const QByteArray kPassword = "no-keyring-password-7f3a";

} // namespace

class TestKeychainWithoutService : public QObject {
    Q_OBJECT

    std::unique_ptr<KeyringFixture> m_bus;
    QTemporaryDir m_home;
    // The mirror's data folder is kept apart from HOME so each can be scanned on its own.
    QTemporaryDir m_data;

private Q_SLOTS:
    void initTestCase()
    {
        // Any fallback file would land below HOME / XDG_CONFIG_HOME: point them at a folder we inspect.
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/.config")).toUtf8());
        qputenv("XDG_DATA_HOME", (m_home.path() + QStringLiteral("/.local/share")).toUtf8());
        // busOnly brings up a session bus with no secret service on it. The environment above is
        // already changed before it starts.
        m_bus = std::make_unique<KeyringFixture>(KeyringFixture::Mode::busOnly);
        QVERIFY2(m_bus->start(), qPrintable(m_bus->error()));
    }

    void secureStoreWritesFail()
    {
        KeychainSecureStore secure;
        // With no service, a write throws SecureStoreError instead of appearing to succeed.
        QVERIFY_THROWS_EXCEPTION(SecureStoreError,
                                 run(secure.write(QStringLiteral("k"), QString::fromLatin1(kPassword))));
        // The write is repeated to inspect the error: its message must not be empty and must not
        // echo the value being stored.
        try {
            run(secure.write(QStringLiteral("k"), QString::fromLatin1(kPassword)));
        } catch (const SecureStoreError &e) {
            QVERIFY(!e.message().isEmpty());
            QVERIFY(!e.message().contains(QString::fromLatin1(kPassword)));
        }
        // Reads fail the same way, so a missing service is never mistaken for an absent key, which
        // would read as nullopt.
        QVERIFY_THROWS_EXCEPTION(SecureStoreError, run(secure.read(QStringLiteral("k"))));
    }

    void accountWriteFailsWithStateErrorAndLeavesNoSecret()
    {
        // The expected message below is English text, so the language is fixed first.
        AppText::use(QStringLiteral("en"));
        KeychainSecureStore secure;
        const QString folder = m_data.path();
        AccountMirror mirror([folder] { return folder; });
        SessionStore store(secure, mirror);

        StoredAccount a;
        a.email = QStringLiteral("ana@example.com");
        a.imapHost = QStringLiteral("127.0.0.1");
        a.mailPassword = QString::fromLatin1(kPassword);
        a.accessToken = QString::fromLatin1(kPassword) + QStringLiteral("-token");
        try {
            run(store.saveAccount(a));
            QFAIL("saving without a keyring must fail");
        } catch (const SessionStoreStateError &e) {
            QCOMPARE(e.message(), QStringLiteral("The accounts could not be saved reliably on this device."));
        }
        // After the failed save, no account can be read back.
        QVERIFY(run(store.readAccounts()).isEmpty());

        // Only the mirror may exist in the data folder, and nothing anywhere holds the password.
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            // Every file found must be the mirror file. Any other name fails the comparison.
            QCOMPARE(QFileInfo(it.next()).fileName(), QString::fromLatin1(AccountMirror::kFileName));
        }
        QCOMPARE(filesContaining(folder, kPassword), QStringList());
        // HOME is scanned as well, since any fallback storage would land there.
        QCOMPARE(filesContaining(m_home.path(), kPassword), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestKeychainWithoutService)
#include "tst_keychain_without_service.moc"
