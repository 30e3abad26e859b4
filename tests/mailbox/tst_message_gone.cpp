// A message deleted on the server while the user opens it, against the demo provider's Dovecot: the IMAP
// service reports it as a failure of kind messageGone, and the mailbox recognises that kind (in either
// language): the row goes away and the list is refreshed, with no error shown.
#include "foundation/account/account_engine.h"
#include "foundation/localization.h"
#include "foundation/session_store.h"
#include "foundation/storage/account_mirror.h"
#include "mail/protocol/services/imap_connection.h"
#include "mail/protocol/services/imap_mail_service.h"
#include "mail/protocol/services/mail_worker_pool.h"
#include "mail/sync/preferences/sync_preferences_store.h"
#include "mailbox/mailbox_controller.h"
#include "mailbox/mailbox_failure_text.h"
#include "mailbox/session/mail_session.h"
#include "support/demo_account.h"
#include "support/demo_provider_fixture.h"
#include "support/memory_secure_store.h"
#include "support/run_task.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <memory>

// Both data rows share one demo provider and one IMAP service; each is created once in
// initTestCase, and every row adds its own message to the same server inbox.
class TstMessageGone : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs after each row, so the Albanian row's language never carries over into a later slot.
    void cleanup() { AppText::use(QStringLiteral("en")); }
    void deletedWhileOpening_data();
    void deletedWhileOpening();

private:
    StoredAccount account() const;
    MailServerSettings settings() const;
    void appendToInbox(const QString &subject);
    void deleteOnServer(qint64 uid);

    DemoProviderFixture m_provider;
    // Held by pointer because it can only be built after the provider has started and its CA file
    // exists.
    std::unique_ptr<ImapMailService> m_imap;
};

void TstMessageGone::initTestCase()
{
    // If the provider does not start, the whole case stops with the fixture's own error text,
    // because every row needs a live server.
    QVERIFY2(m_provider.start(5), qPrintable(m_provider.errorString()));
    m_imap = std::make_unique<ImapMailService>(m_provider.caFile());
}

StoredAccount TstMessageGone::account() const
{
    return demoStoredAccount(m_provider);
}

MailServerSettings TstMessageGone::settings() const
{
    return MailServerSettings::imapOf(account(), m_provider.caFile());
}

void TstMessageGone::appendToInbox(const QString &subject)
{
    // The message uses CRLF line ends, and a fresh Message-ID and the caller's subject keep it
    // distinct from messages added by earlier rows or runs.
    const QByteArray message = "From: Lena <lena@example.test>\r\nTo: " + m_provider.email().toUtf8() +
                               "\r\nSubject: " + subject.toUtf8() + "\r\nMessage-ID: <" +
                               QUuid::createUuid().toByteArray(QUuid::WithoutBraces) +
                               "@example.test>\r\n\r\nThis one will be gone.\r\n";
    // Settings and message are captured by value, so the work holds no reference into the test
    // object while the mail worker runs it.
    auto work = [settings = settings(), message] {
        ImapConnection connection(settings);
        connection.connect();
        connection.append(QStringLiteral("INBOX"), message, {});
        connection.disconnect();
        return true;
    };
    // The lambda returns true only so that QVERIFY can check that the worker task finished within
    // 30 seconds.
    QVERIFY(TestTask::run(runMailWorker<bool>(std::move(work)), 30000));
}

// What another client does when it deletes a message: flag it deleted and expunge it.
void TstMessageGone::deleteOnServer(qint64 uid)
{
    auto work = [settings = settings(), uid] {
        ImapConnection connection(settings);
        connection.connect();
        Mailbox inbox;
        inbox.path = QStringLiteral("INBOX");
        // The mailbox is selected first because IMAP flag and expunge commands act on the selected
        // mailbox.
        connection.select(inbox);
        connection.storeFlag(uid, true, QStringLiteral("\\Deleted"), true);
        // A UID expunge removes only this message, even if other messages in the inbox also carry
        // the deleted flag.
        connection.uidExpunge(uid);
        connection.disconnect();
        return true;
    };
    QVERIFY(TestTask::run(runMailWorker<bool>(std::move(work)), 30000));
}

void TstMessageGone::deletedWhileOpening_data()
{
    // Both rows run the same scenario, so recognising the deletion must depend on the failure kind
    // and not on translated text.
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << QStringLiteral("en");
    QTest::newRow("Albanian") << QStringLiteral("sq");
}

void TstMessageGone::deletedWhileOpening()
{
    QFETCH(QString, language);
    AppText::use(language);
    // A random subject lets the lookup below find this row's message and no other in the shared
    // inbox.
    const QString subject = QStringLiteral("Gone ") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    appendToInbox(subject);

    // Each row starts with no remembered accounts, and its stores are rooted in temporary
    // directories that are removed when the row ends.
    SessionStore::forgetRememberedAccounts();
    QTemporaryDir home;
    QTemporaryDir data;
    MemorySecureStore secure;
    AccountMirror mirror{[&home] { return home.path(); }};
    SessionStore store{secure, mirror};
    TestTask::run(store.saveAccount(account()));
    SyncPreferencesStore preferences(secure);
    TestTask::run(preferences.save(SyncPreferences().copyWith(false)));
    // Background sync is off, so a change IDLE sees syncs nothing: only opening the message can notice that
    // it was deleted.
    AccountEngine accounts{store};
    TestTask::run(accounts.reload());
    MailSession::Settings settings;
    settings.dataDir = data.path();
    settings.extraCaFile = m_provider.caFile();
    MailSession session(accounts, secure, settings);
    auto controller = std::make_unique<MailboxController>(store, session, nullptr,
                                                          [] { return QDateTime::currentDateTime(); });
    // The first load talks to the live server, hence the long timeout.
    TestTask::run(controller->initialize(), 120000);

    const QList<UnifiedMailItem> items = controller->visibleItems();
    const auto target = std::find_if(items.cbegin(), items.cend(), [&](const UnifiedMailItem &item) {
        return item.message().subject() == subject;
    });
    // The row must be listed before the server deletion; otherwise the later check that it is gone
    // would pass without testing anything.
    QVERIFY(target != items.cend());
    const UnifiedMailItem item = *target;
    // The row must be unread, because the step checked below is marking it as read on the server.
    QVERIFY(!item.message().isSeen());
    const std::optional<MailFolderItem> inbox = controller->inboxFolder(account().email);
    QVERIFY(inbox.has_value());

    // The deletion happens after the controller has loaded, so the controller still lists a
    // message the server no longer has.
    deleteOnServer(*item.message().message().uid);

    // The service names the failure by its kind.
    try {
        TestTask::run(m_imap->markSeen(account(), *inbox, item.message().message()), 60000);
        // Reached only if markSeen returned normally instead of throwing.
        QFAIL("a message deleted on the server was marked as read");
    } catch (const ImapMailException &e) {
        QCOMPARE(e.error().kind, MailError::Kind::messageGone);
    }

    // Opening it: the row goes, the list is refreshed, and no error is shown.
    QSignalSpy notices(controller.get(), &MailboxController::notice);
    TestTask::run(controller->selectMessage(item), 60000);
    auto listed = [&] {
        const QList<UnifiedMailItem> now = controller->visibleItems();
        return std::any_of(now.cbegin(), now.cend(),
                           [&](const UnifiedMailItem &row) { return row.uniqueKey() == item.uniqueKey(); });
    };
    // Polled for up to 60 seconds, because the row is removed and the list refreshed after
    // selectMessage's task may already have returned.
    QTRY_VERIFY_WITH_TIMEOUT(!listed(), 60000);
    // The failure text reads the first notice only when one exists; the conditional keeps first()
    // from being called on an empty spy.
    QVERIFY2(notices.isEmpty(),
             notices.isEmpty()
                 ? ""
                 : qPrintable(MailboxFailureText::of(notices.first().first().value<MailboxNotice>())));
    // The controller is destroyed before the session it was built on is ended.
    controller.reset();
    TestTask::run(session.end(), 120000);
}

QTEST_GUILESS_MAIN(TstMessageGone)
#include "tst_message_gone.moc"
