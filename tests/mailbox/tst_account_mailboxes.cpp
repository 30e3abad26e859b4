// What the mailbox holds per account (folders, loaded inbox, paging) and the unread counts built on it.
#include "mail_fixtures.h"
#include "mailbox/sync/unread_counts.h"
#include "mailbox/views/account_mailboxes.h"
#include "mailbox_fakes.h"

#include <QTest>

using namespace MailboxFakes;

class TstAccountMailboxes : public QObject {
    Q_OBJECT

private slots:
    void addressesIgnoreCase();
    void pagingFollowsPageSizes_data();
    void pagingFollowsPageSizes();
    void inboxMessagesAreReplacedAndTaken();
    void unreadCounts_data();
    void unreadCounts();
};

void TstAccountMailboxes::addressesIgnoreCase()
{
    AccountMailboxes mailboxes;
    mailboxes.setFolders(QStringLiteral(" Ana@X.test"), folders());
    mailboxes.setInboxMessages(QStringLiteral("ANA@x.test"), messages(1, 2));
    QCOMPARE(mailboxes.folders(QStringLiteral("ana@x.test")).size(), 3);
    QCOMPARE(mailboxes.inboxPath(QStringLiteral("ana@x.test")), QStringLiteral("INBOX"));
    QCOMPARE(mailboxes.inboxPath(QStringLiteral("other@x.test")), QStringLiteral("INBOX"));
    QVERIFY(!mailboxes.inboxFolder(QStringLiteral("other@x.test")).has_value());
    QVERIFY(mailboxes.folder(QStringLiteral("ana@x.test"), QStringLiteral("archive")).has_value());
    QCOMPARE(mailboxes.addresses(), QStringList{QStringLiteral("ana@x.test")});
    const QList<UnifiedMailItem> items = mailboxes.allInboxItems({account(QStringLiteral("Ana@X.test"))});
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.first().uniqueKey(), QStringLiteral("ana@x.test::INBOX::2"));
    QVERIFY(mailboxes.isInboxItem(items.first()));
    QVERIFY(!mailboxes.isInboxItem(
        UnifiedMailItem(QStringLiteral("ana@x.test"), QStringLiteral("Archive"), items.first().message())));
    mailboxes.drop(QStringLiteral("ANA@X.TEST"));
    QVERIFY(mailboxes.addresses().isEmpty());
}

void TstAccountMailboxes::pagingFollowsPageSizes_data()
{
    QTest::addColumn<int>("firstPage");
    QTest::addColumn<bool>("hasMore");

    QTest::newRow("empty") << 0 << false;
    QTest::newRow("one short of a page") << 29 << false;
    QTest::newRow("a full page") << 30 << true;
}

void TstAccountMailboxes::pagingFollowsPageSizes()
{
    QFETCH(int, firstPage);
    QFETCH(bool, hasMore);

    AccountMailboxes mailboxes;
    const QString key = QStringLiteral("ana@x.test::inbox");
    QVERIFY(!mailboxes.knowsPaging(key));
    QCOMPARE(mailboxes.nextPage(key), 2);
    mailboxes.firstPageLoaded(key, firstPage);
    QCOMPARE(mailboxes.hasMore(key), hasMore);
    QCOMPARE(mailboxes.nextPage(key), 2);
    mailboxes.pageLoaded(key, 2, !hasMore);
    QCOMPARE(mailboxes.nextPage(key), 3);
    QCOMPARE(mailboxes.hasMore(key), !hasMore);

    mailboxes.setFolders(QStringLiteral("ana@x.test"), folders());
    QCOMPARE(mailboxes.anyInboxHasMore({account(QStringLiteral("ana@x.test"))}), !hasMore);
}

void TstAccountMailboxes::inboxMessagesAreReplacedAndTaken()
{
    AccountMailboxes mailboxes;
    const QString address = QStringLiteral("ana@x.test");
    mailboxes.setInboxMessages(address, messages(1, 3, true));
    mailboxes.replaceInboxMessage(address, 2, mailboxes.inboxMessage(address, 2)->copyWith(true));
    QVERIFY(mailboxes.inboxMessage(address, 2)->isSeen());
    QVERIFY(!mailboxes.inboxMessage(address, 3)->isSeen());

    const std::optional<MailMessageItem> taken = mailboxes.takeInboxMessage(address, 3);
    QVERIFY(taken.has_value());
    QVERIFY(!mailboxes.takeInboxMessage(address, 3).has_value());
    QVERIFY(!mailboxes.takeInboxMessage(QStringLiteral("nobody@x.test"), 1).has_value());
    QCOMPARE(mailboxes.inboxMessages(address).size(), 2);
    mailboxes.appendInboxMessages(address, {*taken});
    QCOMPARE(mailboxes.inboxMessages(address).last().message().uid, 3);
    mailboxes.forgetInboxMessages(address);
    QVERIFY(!mailboxes.hasInboxMessages(address));
}

void TstAccountMailboxes::unreadCounts_data()
{
    QTest::addColumn<int>("loadedUnseen");
    QTest::addColumn<int>("inboxCounter"); // -1: no folder list arrived
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("expected");

    QTest::newRow("loaded only") << 2 << -1 << 0 << 2;
    QTest::newRow("counter above loaded") << 2 << 40 << 0 << 40;
    QTest::newRow("loaded above counter") << 3 << 1 << 0 << 3;
    QTest::newRow("read one") << 2 << 40 << -1 << 39;
    QTest::newRow("never below zero") << 0 << 0 << -1 << 0;
}

void TstAccountMailboxes::unreadCounts()
{
    QFETCH(int, loadedUnseen);
    QFETCH(int, inboxCounter);
    QFETCH(int, delta);
    QFETCH(int, expected);

    AccountMailboxes mailboxes;
    UnreadCounts counts(mailboxes);
    const StoredAccount ana = account(QStringLiteral("Ana@X.test"));
    const StoredAccount ben = account(QStringLiteral("ben@x.test"));
    mailboxes.setInboxMessages(ana.email, messages(1, loadedUnseen, true) + messages(100, 2));
    mailboxes.setInboxMessages(ben.email, messages(1, 4, true));
    if (inboxCounter >= 0)
        counts.refreshFromFolders(ana.email, folders(inboxCounter));
    if (delta != 0)
        counts.adjust(QStringLiteral("ANA@x.test"), delta);
    QCOMPARE(counts.of(QStringLiteral("ana@x.test")), expected);
    QCOMPARE(counts.total({ana, ben}), expected + 4);
    counts.forget(ana.email);
    QCOMPARE(counts.of(ana.email), loadedUnseen);
}

QTEST_MAIN(TstAccountMailboxes)
#include "tst_account_mailboxes.moc"
