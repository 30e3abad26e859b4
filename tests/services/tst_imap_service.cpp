// ImapMailService against the demo provider's Dovecot over TLS: first load, paging, search lists, whole
// messages, flags, moves, incremental sync and server search; certificate checks and account validation.
#include "mail/protocol/services/imap_mail_service.h"
#include "service_accounts.h"
#include "support/run_task.h"

#include "foundation/localization.h"
#include "mailbox/mail_error_text.h"

#include <QTcpServer>
#include <QTest>

#include <algorithm>

// QtTest runs these slots in declaration order. They share one provider, one service and the first
// load from `initTestCase`, and some of them change flags and folders on the provider.
class TstImapService : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void firstLoad_data();
    void firstLoad();
    void legacyFoldersFoundByName();
    void untrustedCertificateStopsBeforeLogin();
    void unreachableServerCannotBeConnected();
    void accountWithoutCredentials();
    void paging();
    void unreadAndFlaggedLists();
    void wholeMessage();
    void flagsRoundTrip();
    void incrementalSync();
    void serverSearchWithAlbanianText();
    void moveToRoleAndGoneMessage();

private:
    MailboxLoadResult load(const StoredAccount &account);
    MailFolderItem folder(const MailboxLoadResult &result, bool (MailFolderItem::*role)() const);

    // Started once in `initTestCase`; every test talks to its mail server.
    DemoProviderFixture m_provider;
    ImapMailService m_service;
    StoredAccount m_account;
    // The first load of the main account. Paging, flags, sync and moves use its inbox, folders and
    // messages.
    MailboxLoadResult m_first;
};

void TstImapService::initTestCase()
{
    AppText::use(QStringLiteral("en"));
    // If the provider cannot start, the whole case stops with the provider's error text.
    QVERIFY2(m_provider.start(80), qPrintable(m_provider.errorString()));
    // This service trusts the provider's CA file; `untrustedCertificateStopsBeforeLogin` uses one
    // that does not.
    m_service = ImapMailService(m_provider.caFile());
    m_account = ServiceAccounts::main(m_provider);
    m_first = load(m_account);
}

// Runs a first load with a 60 s limit.
MailboxLoadResult TstImapService::load(const StoredAccount &account)
{
    return TestTask::run(m_service.loadInitialMailbox(account), 60000);
}

// Returns the first folder whose role method, such as `&MailFolderItem::isSent`, is true. If none
// matches it returns a default item, whose empty path the role checks reject.
MailFolderItem TstImapService::folder(const MailboxLoadResult &result, bool (MailFolderItem::*role)() const)
{
    const auto it = std::find_if(result.folders.cbegin(), result.folders.cend(),
                                 [&](const MailFolderItem &f) { return (f.*role)(); });
    return it == result.folders.cend() ? MailFolderItem() : *it;
}

void TstImapService::firstLoad_data()
{
    QTest::addColumn<bool>("startTls");
    QTest::newRow("implicit TLS") << false;
    QTest::newRow("STARTTLS (security text TLS)") << true;
}

void TstImapService::firstLoad()
{
    QFETCH(bool, startTls);
    // The main account, over implicit TLS or over STARTTLS depending on the row.
    const MailboxLoadResult result = load(ServiceAccounts::main(m_provider, startTls));
    QVERIFY(result.inbox.isInbox());
    // The inbox is listed first among the folders.
    QVERIFY(result.folders.first().isInbox());
    QVERIFY(result.inbox.mailbox().messagesExists > 0);
    // The first page holds at most 30 messages: 12 in the inbox give 12, while 75 give 30.
    QCOMPARE(result.messages.size(), static_cast<qsizetype>(qMin(30, result.inbox.mailbox().messagesExists)));
    // Both values must be present and nonzero.
    QVERIFY(result.inbox.mailbox().uidNext && result.inbox.mailbox().uidValidity);
    // Every standard role must resolve to a folder with a path.
    for (auto role : {&MailFolderItem::isSent, &MailFolderItem::isDrafts, &MailFolderItem::isTrash,
                      &MailFolderItem::isJunk, &MailFolderItem::isArchive})
        QVERIFY(!folder(result, role).path().isEmpty());
    // Newest first.
    for (qsizetype i = 1; i < result.messages.size(); ++i)
        QVERIFY(result.messages.at(i - 1).receivedAt() >= result.messages.at(i).receivedAt());
    // The inbox count comes from UID SEARCH UNSEEN and matches the unread list.
    const auto unread = TestTask::run(m_service.loadUnreadMessages(m_account, result.inbox), 60000);
    QCOMPARE(result.inbox.mailbox().messagesUnseen, static_cast<int>(unread.size()));
}

void TstImapService::legacyFoldersFoundByName()
{
    // The legacy account keeps its folders as INBOX children without role attributes, so roles
    // come from names.
    const StoredAccount legacy =
        ServiceAccounts::demo(m_provider, m_provider.legacyEmail(), m_provider.legacyPassword());
    const MailboxLoadResult result = load(legacy);
    const MailFolderItem sent = folder(result, &MailFolderItem::isSent);
    QCOMPARE(sent.path(), QStringLiteral("INBOX.Sent"));
    QCOMPARE(folder(result, &MailFolderItem::isTrash).path(), QStringLiteral("INBOX.Trash"));
    const auto sentFolders = std::count_if(result.folders.cbegin(), result.folders.cend(),
                                           [](const MailFolderItem &f) { return f.isSent(); });
    // Exactly one folder may take the Sent role.
    QCOMPARE(sentFolders, 1);
}

void TstImapService::untrustedCertificateStopsBeforeLogin()
{
    // No CA file is given, so the provider's certificate cannot be verified.
    ImapMailService withoutTestCa;
    try {
        TestTask::run(withoutTestCa.loadInitialMailbox(m_account), 60000);
        QFAIL("connected to a server whose certificate is not trusted");
    } catch (const ImapMailException &e) {
        QVERIFY2(MailErrorText::of(e.error()).startsWith(
                     QStringLiteral("Could not connect to IMAP: The server certificate is not "
                                    "trusted")),
                 qPrintable(MailErrorText::of(e.error())));
    }
}

void TstImapService::unreachableServerCannotBeConnected()
{
    // Listens on a free port, keeps the number, then closes, so the connection is refused.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    StoredAccount account = m_account;
    account.imapHost = QStringLiteral("127.0.0.1");
    account.imapPort = closed.serverPort();
    closed.close();
    try {
        TestTask::run(m_service.loadInitialMailbox(account), 60000);
        QFAIL("loaded from a port nobody listens on");
    } catch (const ImapMailException &e) {
        QVERIFY2(
            MailErrorText::of(e.error()).startsWith(QStringLiteral("Could not connect to IMAP: connect: ")),
            qPrintable(MailErrorText::of(e.error())));
    }
}

void TstImapService::accountWithoutCredentials()
{
    StoredAccount account = m_account;
    // With no password stored, the load fails with a text asking to add the account again.
    account.mailPassword.clear();
    AppText::use(QStringLiteral("sq"));
    try {
        // Uses `TestTask::run`'s default limit.
        TestTask::run(m_service.loadInitialMailbox(account));
        QFAIL("no failure");
    } catch (const ImapMailException &e) {
        QCOMPARE(MailErrorText::of(e.error()),
                 QStringLiteral("Kjo llogari duhet shtuar përsëri që të ruhet konfigurimi IMAP."));
    }
    AppText::use(QStringLiteral("en"));
}

void TstImapService::paging()
{
    // Page 2 holds what lies beyond the first 30: 45 messages give 15. As in `pageRange`, pages
    // count from the newest.
    const auto page2 = TestTask::run(m_service.loadFolderPage(m_account, m_first.inbox, 2), 60000);
    QCOMPARE(page2.size(), static_cast<qsizetype>(qMax(0, m_first.inbox.mailbox().messagesExists - 30)));
    for (const MailMessageItem &item : page2) {
        const bool onPageOne =
            std::any_of(m_first.messages.cbegin(), m_first.messages.cend(),
                        [&](const MailMessageItem &m) { return m.message().uid == item.message().uid; });
        QVERIFY(!onPageOne);
    }
    // Page 9 lies past the end of the demo inbox.
    QVERIFY(TestTask::run(m_service.loadFolderPage(m_account, m_first.inbox, 9), 60000).isEmpty());
}

void TstImapService::unreadAndFlaggedLists()
{
    // The demo data must hold unread mail. Each returned message must be unseen, and each flagged
    // one flagged.
    const auto unread = TestTask::run(m_service.loadUnreadMessages(m_account, m_first.inbox), 60000);
    QVERIFY(!unread.isEmpty());
    for (const MailMessageItem &item : unread)
        QVERIFY(!item.isSeen());
    const auto flagged = TestTask::run(m_service.loadFlaggedMessages(m_account, m_first.inbox), 60000);
    for (const MailMessageItem &item : flagged)
        QVERIFY(item.isFlagged());
}

void TstImapService::wholeMessage()
{
    // Search hits carry headers only; the whole-message fetch brings body and attachments.
    const auto hits =
        TestTask::run(m_service.searchMail(m_account, {m_first.inbox}, QStringLiteral("a")), 60000);
    QVERIFY(!hits.isEmpty());
    const MailMessageItem headersOnly = hits.first().message;
    QVERIFY(!headersOnly.message().hasBody);
    const MailMessageItem whole =
        TestTask::run(m_service.fetchFullMessage(m_account, m_first.inbox, headersOnly), 60000);
    QVERIFY(whole.message().hasBody);
    QCOMPARE(whole.message().uid, headersOnly.message().uid);
    QCOMPARE(whole.subject(), headersOnly.subject());
    QVERIFY(!whole.bodyText().isEmpty());
    // A message without UID or sequence number comes back unchanged without connecting.
    const MailMessageItem anonymous;
    QVERIFY(TestTask::run(m_service.fetchFullMessage(m_account, m_first.inbox, anonymous)) == anonymous);
}

void TstImapService::flagsRoundTrip()
{
    // The newest message's flags are set, read back, then cleared. It ends unflagged and seen.
    const MailMessageItem item = m_first.messages.first();
    TestTask::run(m_service.setFlagged(m_account, m_first.inbox, item.message(), true), 60000);
    TestTask::run(m_service.markUnseen(m_account, m_first.inbox, item.message()), 60000);
    TestTask::run(m_service.markAnswered(m_account, m_first.inbox, item.message()), 60000);
    TestTask::run(m_service.markForwarded(m_account, m_first.inbox, item.message()), 60000);
    // Fetched again so the flags come from the server rather than the local copy.
    MailMessageItem fresh = TestTask::run(m_service.fetchFullMessage(m_account, m_first.inbox, item), 60000);
    QVERIFY(fresh.isFlagged());
    QVERIFY(!fresh.isSeen());
    QVERIFY(fresh.message().isAnswered());
    QVERIFY(fresh.message().hasFlag(QStringLiteral("$Forwarded")));
    TestTask::run(m_service.setFlagged(m_account, m_first.inbox, item.message(), false), 60000);
    TestTask::run(m_service.markSeen(m_account, m_first.inbox, item.message()), 60000);
    fresh = TestTask::run(m_service.fetchFullMessage(m_account, m_first.inbox, item), 60000);
    QVERIFY(!fresh.isFlagged());
    QVERIFY(fresh.isSeen());
}

void TstImapService::incrementalSync()
{
    // With uidNext 81, lastUid is 75. The window is then 46..75 (30 UIDs), and new mail adds at
    // most 76..80, giving up to 35 messages.
    const qint64 uidNext = *m_first.inbox.mailbox().uidNext;
    const qint64 validity = *m_first.inbox.mailbox().uidValidity;
    const qint64 lastUid = uidNext - 6;

    const FolderSyncResult sync =
        TestTask::run(m_service.syncFolder(m_account, m_first.inbox, lastUid, validity), 60000);
    QVERIFY(!sync.rebuilt);
    QCOMPARE(sync.windowStart, std::optional<qint64>(lastUid - 29));
    QCOMPARE(sync.windowEnd, std::optional<qint64>(lastUid));
    QCOMPARE(sync.uidValidity, std::optional<qint64>(validity));
    QVERIFY(!sync.messages.isEmpty());
    for (const MailMessageItem &item : sync.messages)
        QVERIFY(*item.message().uid >= lastUid - 29);
    QVERIFY(sync.messages.size() <= 35);

    const FolderSyncResult changed =
        TestTask::run(m_service.syncFolder(m_account, m_first.inbox, lastUid, validity + 1), 60000);
    QVERIFY(changed.rebuilt);
    QVERIFY(!changed.windowStart);
    QCOMPARE(changed.messages.size(),
             static_cast<qsizetype>(qMin(30, m_first.inbox.mailbox().messagesExists)));
    // A last UID of 0 with no stored validity also rebuilds, as in the "first sync" plan row.
    QVERIFY(TestTask::run(m_service.syncFolder(m_account, m_first.inbox, 0, std::nullopt), 60000).rebuilt);
}

void TstImapService::serverSearchWithAlbanianText()
{
    // "ë" is not ASCII, so the criteria carry CHARSET UTF-8, as the `textCriteria` rows show. The
    // search covers every folder, with a 90 s limit.
    const auto hits =
        TestTask::run(m_service.searchMail(m_account, m_first.folders, QStringLiteral("ë")), 90000);
    QVERIFY(!hits.isEmpty());
    // A blank query yields no criteria and no hits.
    QVERIFY(TestTask::run(m_service.searchMail(m_account, m_first.folders, QStringLiteral("  "))).isEmpty());
    const auto none = TestTask::run(
        m_service.searchMail(m_account, m_first.folders, QStringLiteral("zzqqxxnotthere")), 90000);
    QVERIFY(none.isEmpty());
}

void TstImapService::moveToRoleAndGoneMessage()
{
    // The last message of the first page.
    const MailMessageItem item = m_first.messages.last();
    TestTask::run(m_service.moveToFlag(m_account, m_first.inbox, item.message(), MailboxFlag::archive),
                  60000);
    try {
        // The old UID is no longer in the INBOX, so the store fails as `messageGone`, with no
        // action offered.
        TestTask::run(m_service.markSeen(m_account, m_first.inbox, item.message()), 60000);
        QFAIL("the moved message was still found");
    } catch (const ImapMailException &e) {
        QCOMPARE(e.error().kind, MailError::Kind::messageGone);
        QCOMPARE(e.error().action, MailError::Action::none);
    }
    const MailFolderItem archive = folder(m_first, &MailFolderItem::isArchive);
    // Finds the moved copy in Archive by its subject.
    const auto hits = TestTask::run(m_service.searchMail(m_account, {archive}, item.subject()), 60000);
    QVERIFY(std::any_of(hits.cbegin(), hits.cend(),
                        [&](const MailSearchHit &h) { return h.message.subject() == item.subject(); }));
    // Back to the inbox through moveToFolder.
    const MailSearchHit moved = hits.first();
    // Moves it back using the Archive copy's UID.
    TestTask::run(m_service.moveToFolder(m_account, archive, moved.message.message(), m_first.inbox), 60000);

    try {
        // No folder has the important role, so `moveToFlag` fails with `noRoleFolder` before any
        // move.
        TestTask::run(m_service.moveToFlag(m_account, m_first.inbox, item.message(), MailboxFlag::important),
                      60000);
        QFAIL("moved to a role the server does not have");
    } catch (const ImapMailException &e) {
        QCOMPARE(e.error().kind, MailError::Kind::noRoleFolder);
        QCOMPARE(MailErrorText::of(e.error()), QStringLiteral("The server has no important folder."));
    }
}

QTEST_GUILESS_MAIN(TstImapService)
#include "tst_imap_service.moc"
