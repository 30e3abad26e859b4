/*
 * Tests the session store against an in-memory secure store and a JSON mirror file in a temporary
 * folder, with run waiting on each asynchronous call. init rebuilds the folder, secure store,
 * mirror and store before every test and clears the process-wide remembered accounts, so no test
 * sees another's data. The account tests check which storage key a read uses, how writes are
 * verified, the captured stdout log lines, a mirror that holds no secrets, and the active address.
 * The record tests check defaults for missing or malformed entries, how sets and lists are
 * normalised, size caps, and that saving an empty value removes its key.
 */
#include "foundation/account/account_list_codec.h"
#include "foundation/localization.h"
#include "foundation/session_store.h"
#include "foundation/storage/account_mirror.h"
#include "foundation/storage/json_text.h"
#include "stdout_capture.h"
#include "support/memory_secure_store.h"
#include "support/run_task.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using TestTask::run;

namespace {

// Builds a complete account whose access token is derived from the password, so the default "pw"
// gives "token-pw". The tests search the mirror and the log for the password and the "token-"
// prefix to prove no secret leaked.
StoredAccount account(const QString &email, const QString &password = QStringLiteral("pw"))
{
    StoredAccount a;
    a.email = email;
    a.accessToken = QStringLiteral("token-") + password;
    a.imapHost = QStringLiteral("imap.example.com");
    a.mailPassword = password;
    a.smtpHost = QStringLiteral("smtp.example.com");
    return a;
}

// Reduces accounts to their emails in stored order, so one QCOMPARE checks both which accounts are
// present and their sequence.
QStringList emails(const QList<StoredAccount> &accounts)
{
    QStringList list;
    for (const StoredAccount &a : accounts) {
        list.append(a.email);
    }
    return list;
}

} // namespace

// Each test gets its own temporary folder, secure store, mirror and store from init. Members are
// destroyed in reverse order, so the store goes before the secure store and mirror it holds
// references to.
class TestSessionStore : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Tests reach into values, failingReads, failingWrites, failAllReads, failAllWrites,
    // loseEverything and writtenKeys to stage stored entries and failures directly.
    std::unique_ptr<MemorySecureStore> m_secure;
    std::unique_ptr<AccountMirror> m_mirror;
    std::unique_ptr<SessionStore> m_store;

    // The file the mirror writes inside the temporary folder; tests read its raw bytes to check
    // what actually reached disk.
    QString mirrorFile() const { return m_dir->filePath(QStringLiteral("vontari_accounts_mirror_v1.json")); }
    QByteArray mirrorText() const
    {
        QFile f(mirrorFile());
        // An empty array when the file is missing or cannot be opened, so a test that compares
        // before and after still works if nothing was written yet.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A fresh secure store (all entries lost) over the same mirror, as after a keyring reset.
    void loseSecureStore()
    {
        // The old store is dropped first because it refers to the secure store that the next line
        // replaces.
        m_store.reset();
        m_secure = std::make_unique<MemorySecureStore>();
        m_store = std::make_unique<SessionStore>(*m_secure, *m_mirror);
        // Without this the store could answer from the process-wide account list and hide the
        // loss; clearing it makes reads fall back to the mirror.
        SessionStore::forgetRememberedAccounts();
    }

private Q_SLOTS:
    void init()
    {
        // Log lines and error messages are compared with English literals, so each test starts in
        // English.
        AppText::use(QStringLiteral("en"));
        SessionStore::forgetRememberedAccounts();
        m_dir = std::make_unique<QTemporaryDir>();
        m_secure = std::make_unique<MemorySecureStore>();
        const QString folder = m_dir->path();
        // The lambda captures the path by value, so it does not depend on the local variable after
        // init returns.
        m_mirror = std::make_unique<AccountMirror>([folder] { return folder; });
        m_store = std::make_unique<SessionStore>(*m_secure, *m_mirror);
    }

    // ---- accounts

    void saveWritesVerifiedListActiveAndMirrorWithoutSecrets()
    {
        StdoutCapture capture;
        // The password is distinctive so that its absence from the mirror and the log below is
        // meaningful.
        run(m_store->saveAccount(account(QStringLiteral("Ana@Example.com"), QStringLiteral("s3cret-pw"))));
        QCOMPARE(emails(run(m_store->readAccounts())), QStringList{"Ana@Example.com"});
        // Both list keys must hold the same serialised list after a verified save.
        QCOMPARE(m_secure->value("mail_accounts_v5_atomic"), m_secure->value("mail_accounts_v3"));
        QCOMPARE(m_secure->value("active_email_v3"), QStringLiteral("Ana@Example.com"));
        // writtenKeys records write order: the v5 key must be written before the v3 key.
        QVERIFY(m_secure->writtenKeys.indexOf("mail_accounts_v5_atomic") <
                m_secure->writtenKeys.indexOf("mail_accounts_v3"));

        const QByteArray mirror = mirrorText();
        QVERIFY(mirror.contains("Ana@Example.com"));
        // The mirror keeps the address but drops the password, the token and even the
        // mail_password field name.
        QVERIFY(!mirror.contains("s3cret-pw"));
        QVERIFY(!mirror.contains("token-"));
        QVERIFY(!mirror.contains("mail_password"));

        const QString log = capture.text();
        // One save produces a write request, a verification and a read, each logged with the
        // account count and nothing secret.
        QVERIFY(log.contains("[vontari.account_storage] account-storage write requested count=1\n"));
        QVERIFY(log.contains("[vontari.account_storage] account-storage write verified count=1\n"));
        QVERIFY(log.contains("[vontari.account_storage] account-storage read count=1\n"));
        QVERIFY2(!log.contains("s3cret-pw") && !log.contains("token-"), "secrets in the log");
    }

    void sameIdentityReplacesAndKeepsPosition()
    {
        // The padding and letter case differ across these saves, yet the first and third count as
        // one identity, so only two accounts remain.
        run(m_store->saveAccount(account(QStringLiteral(" Ana@Example.com "), QStringLiteral("one"))));
        run(m_store->saveAccount(account(QStringLiteral("bob@example.com"))));
        run(m_store->saveAccount(account(QStringLiteral("ana@EXAMPLE.com"), QStringLiteral("two"))));
        const auto accounts = run(m_store->readAccounts());
        // saveAccount appends after removing: the replaced account moves to the end.
        QCOMPARE(emails(accounts), (QStringList{"bob@example.com", "ana@EXAMPLE.com"}));
        // The later save replaces the earlier one, so its password "two" is what is stored.
        QCOMPARE(accounts.last().mailPassword, QStringLiteral("two"));
    }

    void savingWithoutCredentialsRemovesTheStoredAccount()
    {
        run(m_store->saveAccount(account(QStringLiteral("ana@example.com"))));
        run(m_store->saveAccount(account(QStringLiteral("bob@example.com"))));
        StoredAccount broken = account(QStringLiteral("ANA@example.com"));
        // With imapPort set to zero the account no longer counts as complete. Saving it under
        // "ANA@" removes the stored ana entry instead of adding a new one.
        broken.imapPort = 0;
        run(m_store->saveAccount(broken));
        QCOMPARE(emails(run(m_store->readAccounts())), QStringList{"bob@example.com"});
    }

    // Each row stages the v5 and v3 keys, and optionally the legacy v4 entries, then names the
    // emails expected. An empty string in a column means the key is not stored at all.
    void readOrder_data()
    {
        QTest::addColumn<QString>("v5");
        QTest::addColumn<QString>("v3");
        QTest::addColumn<bool>("legacy");
        QTest::addColumn<QStringList>("expected");
        const QString a = R"([{"email":"a@x.y","mail_password":"p","imap_host":"h"}])";
        const QString b = R"([{"email":"b@x.y","mail_password":"p","imap_host":"h"}])";
        QTest::newRow("v5 wins") << a << b << true << QStringList{"a@x.y"};
        // An empty v5 list does not count as an answer, so the v3 list is used.
        QTest::newRow("v5 [] falls back to v3") << "[]" << b << true << QStringList{"b@x.y"};
        QTest::newRow("v5 corrupt falls back to v3") << "[{" << b << false << QStringList{"b@x.y"};
        // With v5 absent and v3 empty, the legacy per-account entries answer. This yields only c
        // and d; see the index staged in readOrder.
        QTest::newRow("v4 when both empty") << ""
                                            << "[]" << true << QStringList{"c@x.y", "d@x.y"};
        QTest::newRow("nothing") << ""
                                 << "" << false << QStringList{};
    }
    void readOrder()
    {
        QFETCH(QString, v5);
        QFETCH(QString, v3);
        QFETCH(bool, legacy);
        if (!v5.isEmpty())
            m_secure->values.insert("mail_accounts_v5_atomic", v5);
        if (!v3.isEmpty())
            m_secure->values.insert("mail_accounts_v3", v3);
        if (legacy) {
            m_secure->values.insert("mail_accounts_v4_index",
                                    R"([" C@x.y ", "", "missing@x.y", "d@x.y", "e@x.y"])");
            m_secure->values.insert("mail_account_v4_" + AccountListCodec::legacyAccountId("c@x.y"),
                                    R"({"email":"c@x.y","mail_password":"p","imap_host":"h"})");
            m_secure->values.insert(
                "mail_account_v4_" + AccountListCodec::legacyAccountId("d@x.y"),
                R"({"email":"d@x.y","mail_password":"p","imap_host":"h","imap_port":"143"})");
            m_secure->values.insert("mail_account_v4_" + AccountListCodec::legacyAccountId("e@x.y"),
                                    R"({"email":"e@x.y","imap_host":"h"})"); // no credentials
        }
        QTEST(emails(run(m_store->readAccounts())), "expected");
    }

    void v5ReadFailureIsLoggedAndV3Used()
    {
        m_secure->values.insert("mail_accounts_v3",
                                R"([{"email":"b@x.y","mail_password":"p","imap_host":"h"}])");
        // A refused v5 read is not fatal: the error is logged with the key name and the v3 list
        // answers.
        m_secure->failingReads.insert("mail_accounts_v5_atomic");
        StdoutCapture capture;
        QCOMPARE(emails(run(m_store->readAccounts())), QStringList{"b@x.y"});
        QVERIFY(capture.text().contains("[vontari.account_storage] account-storage v5 read failed: read "
                                        "refused for mail_accounts_v5_atomic\n"));
    }

    void emptyDurableReadAfterWriteReturnsMemory()
    {
        run(m_store->saveAccount(account(QStringLiteral("ana@example.com"))));
        // From here the secure store answers every read as empty, imitating a durable store that
        // silently lost its data.
        m_secure->loseEverything = true;
        StdoutCapture capture;
        // A second store instance shares the process-wide memory.
        SessionStore other(*m_secure, *m_mirror);
        // The new store finds nothing durable, so it answers from the list the first store
        // remembered in process memory.
        QCOMPARE(emails(run(other.readAccounts())), QStringList{"ana@example.com"});
        const QString log = capture.text();
        // It first logs the empty durable read, then a warning that memory still holds one
        // account.
        QVERIFY(log.contains("account-storage read count=0\n"));
        QVERIFY(log.contains("[vontari.account_storage] account-storage WARNING durable read empty but "
                             "memory has 1 accounts\n"));
    }

    // Covers two failure modes: the write succeeds but reads back empty, or the v5 write is
    // refused. The error text follows the current AppText language.
    void unverifiedWriteFailsWithStateErrorAndChangesNothing_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("failWrites");
        QTest::addColumn<QString>("message");
        const QString en = "The accounts could not be saved reliably on this device.";
        const QString sq = "Llogaritë nuk u ruajtën në mënyrë të qëndrueshme në pajisje.";
        QTest::newRow("lost after write, en") << "en" << false << en;
        QTest::newRow("lost after write, sq") << "sq" << false << sq;
        QTest::newRow("write refused") << "en" << true << en;
    }
    void unverifiedWriteFailsWithStateErrorAndChangesNothing()
    {
        QFETCH(QString, language);
        QFETCH(bool, failWrites);
        QFETCH(QString, message);
        run(m_store->saveAccount(account(QStringLiteral("ana@example.com"))));
        const QByteArray mirrorBefore = mirrorText();
        AppText::use(language);
        // Exactly one failure is staged per row: either the read-back loses everything or the v5
        // write throws.
        m_secure->loseEverything = !failWrites;
        m_secure->failingWrites = failWrites ? QSet<QString>{"mail_accounts_v5_atomic"} : QSet<QString>{};
        try {
            run(m_store->saveAccount(account(QStringLiteral("bob@example.com"))));
            // Reached only if saveAccount returned normally, which these staged failures must
            // prevent.
            QFAIL("the write should not verify");
        } catch (const SessionStoreStateError &e) {
            QCOMPARE(e.message(), message);
        }
        // English is restored so the language set for this row does not leak into later checks.
        AppText::use(QStringLiteral("en"));
        // The mirror stays byte-for-byte unchanged, so an unverified list never reaches it.
        QCOMPARE(mirrorText(), mirrorBefore);
        // With durable data gone, the read answers from memory. Memory still holds only ana, so
        // bob was never recorded.
        m_secure->loseEverything = true; // the memory still holds the last verified list
        QCOMPARE(emails(run(m_store->readAccounts())), QStringList{"ana@example.com"});
    }

    void mirrorOnlyAccountsNeedReauth()
    {
        run(m_store->saveAccount(account(QStringLiteral("ana@example.com"))));
        run(m_store->saveAccount(account(QStringLiteral("bob@example.com"))));
        // The mirror still lists ana and bob. The new secure store holds only BOB, so ana is found
        // only in the mirror.
        loseSecureStore();
        m_secure->values.insert("mail_accounts_v5_atomic",
                                R"([{"email":"BOB@example.com","mail_password":"p","imap_host":"h"}])");
        StdoutCapture capture;
        const auto reauth = run(m_store->readAccountsNeedingReauth());
        // Accounts found in the mirror but not in the secure store are returned for
        // re-authentication. The emails are matched ignoring case, so bob is not among them.
        QCOMPARE(emails(reauth), QStringList{"ana@example.com"});
        // The returned account carries no password or token, but keeps its server host from the
        // mirror.
        QCOMPARE(reauth.first().mailPassword, QString());
        QCOMPARE(reauth.first().accessToken, QString());
        QCOMPARE(reauth.first().imapHost, QStringLiteral("imap.example.com"));
        QVERIFY(capture.text().contains("[vontari.account_storage] account-storage reauth needed count=1\n"));
    }

    void removingAccountsMovesTheActiveAddress()
    {
        run(m_store->saveAccount(account(QStringLiteral("ana@example.com"))));
        run(m_store->saveAccount(account(QStringLiteral("bob@example.com"))));
        run(m_store->saveAccount(account(QStringLiteral("cid@example.com"))));
        // The most recently saved account becomes the active one.
        QCOMPARE(m_secure->value("active_email_v3"), QStringLiteral("cid@example.com"));

        // The address is matched after trimming and ignoring case. Removing the active account
        // makes the first remaining account, ana, active.
        run(m_store->removeAccount(QStringLiteral(" CID@example.com ")));
        QCOMPARE(m_secure->value("active_email_v3"), QStringLiteral("ana@example.com"));
        QVERIFY(!mirrorText().contains("cid@example.com"));

        run(m_store->removeAccount(QStringLiteral("bob@example.com"))); // not active: unchanged
        QCOMPARE(m_secure->value("active_email_v3"), QStringLiteral("ana@example.com"));

        run(m_store->removeAccount(QStringLiteral("ana@example.com")));
        // Removing the last account deletes the active key from the secure store.
        QVERIFY(!m_secure->contains("active_email_v3"));
        QVERIFY(run(m_store->readAccounts()).isEmpty());
        // The mirror keeps its active address.
        QCOMPARE(m_mirror->read().activeEmail, std::optional<QString>(QStringLiteral("ana@example.com")));
        QVERIFY(m_mirror->read().accounts.empty());
    }

    void activeAccountRules()
    {
        // With no accounts there is no active account.
        QCOMPARE(run(m_store->readActiveAccount()), std::nullopt);
        run(m_store->saveAccount(account(QStringLiteral("ana@example.com"))));
        run(m_store->saveAccount(account(QStringLiteral("Bob@example.com"))));
        QCOMPARE(run(m_store->readActiveAccount())->email, QStringLiteral("Bob@example.com"));

        m_secure->values.insert("active_email_v3", QStringLiteral("nobody@example.com"));
        // A stored active address that matches no account resolves to the first account and is
        // written back.
        QCOMPARE(run(m_store->readActiveAccount())->email, QStringLiteral("ana@example.com"));
        QCOMPARE(m_secure->value("active_email_v3"), QStringLiteral("ana@example.com"));

        // Blank or unreadable stored address: the mirror's address answers.
        m_secure->values.insert("active_email_v3", QStringLiteral("  "));
        // The mirror's active address answers when the stored one is blank.
        QCOMPARE(run(m_store->readActiveEmail()), std::optional<QString>(QStringLiteral("ana@example.com")));
        m_secure->failingReads.insert("active_email_v3");
        StdoutCapture capture;
        // A refused read is logged and also answered from the mirror.
        QCOMPARE(run(m_store->readActiveEmail()), std::optional<QString>(QStringLiteral("ana@example.com")));
        QVERIFY(capture.text().contains("[vontari.account_storage] active-email read failed: read refused"));
    }

    void deviceIdIsStableAlsoAfterSecureEntryLoss()
    {
        const QString id = run(m_store->getOrCreateDeviceId());
        // The id is exactly 48 lowercase hexadecimal digits.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{48}$")).match(id).hasMatch());
        QCOMPARE(run(m_store->getOrCreateDeviceId()), id);
        QCOMPARE(m_secure->value("device_id"), id);
        // A new id is written both to the secure store and to the mirror.
        QCOMPARE(m_mirror->read().deviceId, std::optional<QString>(id));

        loseSecureStore();
        // After the secure store is lost, the id is recovered from the mirror and written back.
        QCOMPARE(run(m_store->getOrCreateDeviceId()), id);
        QCOMPARE(m_secure->value("device_id"), id);

        // A stored id wins over the mirror and is copied into it; write errors are ignored.
        m_secure->values.insert("device_id", QStringLiteral("abc"));
        QCOMPARE(run(m_store->getOrCreateDeviceId()), QStringLiteral("abc"));
        QCOMPARE(m_mirror->read().deviceId, std::optional<QString>(QStringLiteral("abc")));
        loseSecureStore();
        m_secure->failAllWrites = true;
        // Every write fails here, yet the mirror's id is still returned because write errors
        // during this copy are ignored.
        QCOMPARE(run(m_store->getOrCreateDeviceId()), QStringLiteral("abc"));
    }

    // ---- records

    void recordReadsAnswerDefaults_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("missing") << QString();
        QTest::newRow("empty") << "";
        QTest::newRow("not json") << "{oops";
        QTest::newRow("wrong type") << "[1,2]";
    }
    void recordReadsAnswerDefaults()
    {
        QFETCH(QString, value);
        // isNull separates the "missing" row from the "empty" row, whose empty string is still
        // stored.
        if (!value.isNull()) {
            for (const char *key :
                 {"security_preferences_v1", "swipe_preferences", "notification_preferences",
                  "privacy_preferences_v1", "app_theme_v1", "mail_notification_center", "blocked_senders_v1",
                  "compose_draft_v1_a@b.c"}) {
                m_secure->values.insert(key, value);
            }
        }
        QCOMPARE(run(m_store->readSecurityPreferences()), SecurityPreferences());
        QCOMPARE(run(m_store->readSwipePreferences()), SwipePreferences());
        QCOMPARE(run(m_store->readNotificationPreferences()), NotificationPreferences());
        QCOMPARE(run(m_store->readPrivacyPreferences()), PrivacyPreferences());
        QCOMPARE(run(m_store->readThemePreference()), AppThemePreference::system);
        QVERIFY(run(m_store->readMailNotifications()).isEmpty());
        QCOMPARE(run(m_store->readComposeDraft("a@b.c")), std::nullopt);
        // Read errors also yield defaults, unlike write errors, which propagate as shown in the
        // next test.
        m_secure->failAllReads = true;
        QCOMPARE(run(m_store->readSwipePreferences()), SwipePreferences());
        QVERIFY(run(m_store->readBlockedSenders()).isEmpty());
    }

    void preferencesRoundTripAndWriteErrorsPropagate()
    {
        run(m_store->saveThemePreference(AppThemePreference::amoled));
        // The theme is stored as its name in plain text.
        QCOMPARE(m_secure->value("app_theme_v1"), QStringLiteral("amoled"));
        QCOMPARE(run(m_store->readThemePreference()), AppThemePreference::amoled);
        const SwipePreferences swipe =
            SwipePreferences().copyWith(SwipeAction::pin, std::nullopt, SwipeAction::spam);
        run(m_store->saveSwipePreferences(swipe));
        QCOMPARE(run(m_store->readSwipePreferences()), swipe);
        run(m_store->saveLanguageCode(QStringLiteral("sq")));
        QCOMPARE(run(m_store->readLanguageCode()), std::optional<QString>(QStringLiteral("sq")));
        // Saving an empty language code deletes the key instead of storing an empty value.
        run(m_store->saveLanguageCode(QString()));
        QVERIFY(!m_secure->contains("app_language_v1"));

        run(m_store->saveSecurityPreferences(SecurityPreferences().copyWith(true, true)));
        run(m_store->saveSecurityPinHash(QStringLiteral("ab12")));
        // Clearing the PIN removes its hash and turns pinEnabled off, while lockOnStartup stays
        // on.
        run(m_store->clearSecurityPin());
        QCOMPARE(run(m_store->readSecurityPinHash()), std::nullopt);
        const SecurityPreferences security = run(m_store->readSecurityPreferences());
        QVERIFY(!security.pinEnabled);
        QVERIFY(security.lockOnStartup);

        m_secure->failAllWrites = true;
        // With writes failing, the save throws SecureStoreError instead of swallowing the error.
        QVERIFY_THROWS_EXCEPTION(SecureStoreError,
                                 run(m_store->savePrivacyPreferences(PrivacyPreferences())));
    }

    void notificationCentre()
    {
        m_secure->values.insert(
            "mail_notification_center",
            R"([{"id":"1","received_at":"2026-01-01T10:00:00.000"},{"id":"2","is_read":"yes"}])");
        // This stored list, one entry lacking is_read and one holding it as a string, reads back
        // as empty.
        QVERIFY(run(m_store->readMailNotifications()).isEmpty());

        QList<StoredMailNotification> list;
        // Saves 205 notifications one minute apart with ids 0 to 204. The read gives 200 entries,
        // from id 199 down to id 0.
        for (int i = 0; i < 205; ++i) {
            StoredMailNotification n;
            n.id = QString::number(i);
            n.receivedAt = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(i * 60);
            list.append(n);
        }
        run(m_store->saveMailNotifications(list));
        const auto read = run(m_store->readMailNotifications());
        QCOMPARE(read.size(), 200);
        QCOMPARE(read.first().id, QStringLiteral("199")); // newest first
        QCOMPARE(read.last().id, QStringLiteral("0"));
        // Saving an empty list removes the key.
        run(m_store->saveMailNotifications({}));
        QVERIFY(!m_secure->contains("mail_notification_center"));
    }

    void setsAndMaps()
    {
        run(m_store->saveBlockedSenders({" Zed@X.com", "ann@x.com", "ANN@x.com "}));
        // Addresses are trimmed, lowercased and deduplicated, then stored sorted, so three inputs
        // become ann and zed.
        QCOMPARE(m_secure->value("blocked_senders_v1"), QStringLiteral(R"(["ann@x.com","zed@x.com"])"));
        m_secure->values.insert("blocked_senders_v1", R"([" Bob@X.com ","nobody",3])");
        QCOMPARE(run(m_store->readBlockedSenders()), QSet<QString>{"bob@x.com"});
        run(m_store->saveBlockedSenders({}));
        QVERIFY(!m_secure->contains("blocked_senders_v1"));

        run(m_store->savePinnedMessageKeys({"b::INBOX::2", "a::INBOX::1"}));
        // Pinned keys are stored sorted regardless of the order they were given in.
        QCOMPARE(m_secure->value("pinned_messages_v1"), QStringLiteral(R"(["a::INBOX::1","b::INBOX::2"])"));
        QCOMPARE(run(m_store->readPinnedMessageKeys()), (QSet<QString>{"a::INBOX::1", "b::INBOX::2"}));

        m_secure->values.insert(
            "snoozed_messages_v1",
            R"([{"message_key":"k1","until":"2026-02-01T09:00:00.000Z"},{"message_key":""},
                                    "x",{"message_key":"k1","until":"2026-03-01T09:00:00.000Z"},
                                    {"message_key":"k2","until":"soon"}])");
        const auto snoozed = run(m_store->readSnoozedMessages());
        // Entries with an empty key and non-object items are dropped. The later k1 replaces the
        // earlier one, giving two keys.
        QCOMPARE(snoozed.size(), 2);
        QCOMPARE(snoozed.value("k1"), QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC));
        // An "until" that does not parse becomes the epoch in local time instead of dropping the
        // entry.
        QCOMPARE(snoozed.value("k2"), QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime));
        run(m_store->saveSnoozedMessages(snoozed));
        QCOMPARE(run(m_store->readSnoozedMessages()), snoozed);
        run(m_store->saveSnoozedMessages({}));
        QVERIFY(!m_secure->contains("snoozed_messages_v1"));
    }

    void recentSearches()
    {
        run(m_store->addRecentMailSearch(QStringLiteral("invoice")));
        run(m_store->addRecentMailSearch(QStringLiteral("  ")));
        run(m_store->addRecentMailSearch(QStringLiteral("from:ana")));
        run(m_store->addRecentMailSearch(QStringLiteral(" INVOICE ")));
        // The blank search is ignored. Repeating "invoice" with different case and padding moves
        // it to the front under its latest spelling.
        QCOMPARE(run(m_store->readRecentMailSearches()), (QStringList{"INVOICE", "from:ana"}));
        for (int i = 0; i < 25; ++i) {
            run(m_store->addRecentMailSearch(QStringLiteral("q%1").arg(i)));
        }
        const QStringList all = run(m_store->readRecentMailSearches());
        // 27 searches go in, the 20 newest are kept, and the newest comes first.
        QCOMPARE(all.size(), 20);
        QCOMPARE(all.first(), QStringLiteral("q24"));
        run(m_store->clearRecentMailSearches());
        QVERIFY(run(m_store->readRecentMailSearches()).isEmpty());
    }

    void recentRecipients()
    {
        m_secure->values.insert("recent_recipients_v1", R"(["old@x.com"," NEW@x.com","nope","old@x.com"])");
        // On read, addresses are trimmed and lowercased, "nope" is dropped, and duplicates keep
        // their first position.
        QCOMPARE(run(m_store->readRecentRecipients()), (QStringList{"old@x.com", "new@x.com"}));
        run(m_store->addRecentRecipients({" Ana@X.com", "no-at", "ana@x.com", "old@x.com"}));
        QCOMPARE(run(m_store->readRecentRecipients()), (QStringList{"ana@x.com", "old@x.com", "new@x.com"}));
    }

    void signaturesAndDrafts()
    {
        run(m_store->saveSignature(QStringLiteral(" Ana@X.com "), QStringLiteral("  Regards\n")));
        // The key uses the trimmed, lowercased address, and the text itself is trimmed.
        QCOMPARE(m_secure->value("signature_ana@x.com"), QStringLiteral("Regards"));
        QCOMPARE(run(m_store->readSignature(QStringLiteral("ana@x.com"))), QStringLiteral("Regards"));
        run(m_store->saveSignatureHtml(QStringLiteral("ana@x.com"), QStringLiteral("<b>R</b>")));
        QCOMPARE(m_secure->value("signature_ana@x.com_html"), QStringLiteral("<b>R</b>"));
        run(m_store->saveSignature(QStringLiteral("ana@x.com"), QStringLiteral("   ")));
        // Saving a blank signature removes its key.
        QVERIFY(!m_secure->contains("signature_ana@x.com"));

        const QDateTime local(QDate(2026, 5, 1), QTime(12, 0), Qt::LocalTime);
        run(m_store->saveSignatureUpdatedAt(QStringLiteral("ana@x.com"), local));
        // The timestamp is stored in UTC with a trailing Z, and reads back as the same instant in
        // UTC.
        QVERIFY(m_secure->value("signature_ana@x.com_updated").endsWith(QLatin1Char('Z')));
        QCOMPARE(run(m_store->readSignatureUpdatedAt(QStringLiteral("ana@x.com"))),
                 std::optional(local.toUTC()));

        LocalComposeDraft draft;
        draft.accountEmail = QStringLiteral("Ana@X.com");
        draft.subject = QStringLiteral("Hello");
        draft.updatedAt = local;
        run(m_store->saveComposeDraft(draft));
        // The draft key uses the lowercased account address.
        QVERIFY(m_secure->contains("compose_draft_v1_ana@x.com"));
        QCOMPARE(run(m_store->readComposeDraft(QStringLiteral("ana@x.com"))), std::optional(draft));
        draft.subject = QStringLiteral(" ");
        // With only a blank subject set, saving removes the stored draft.
        run(m_store->saveComposeDraft(draft));
        QVERIFY(!m_secure->contains("compose_draft_v1_ana@x.com"));
    }
};

QTEST_GUILESS_MAIN(TestSessionStore)
#include "tst_session_store.moc"
