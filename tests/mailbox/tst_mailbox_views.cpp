// The one load path of the mailbox views against a fake mail source: every view opens through it, what is at
// hand shows before the servers answer, failures become the view's text, answers of a view already left are
// dropped, older pages and refresh go the same way.
#include "foundation/localization.h"
#include "mail_fixtures.h"
#include "mailbox/mailbox_failure_text.h"
#include "mailbox/mailbox_keys.h"
#include "mailbox/marks/local_marks.h"
#include "mailbox/views/account_mailboxes.h"
#include "mailbox/views/mailbox_views.h"
#include "mailbox_fakes.h"
#include "support/run_task.h"

#include <QSignalSpy>
#include <QTest>

using namespace MailboxFakes;

namespace {

const StoredAccount anna = account(QStringLiteral("Anna@Example.test"));
const StoredAccount ben = account(QStringLiteral("ben@example.test"));

QList<qint64> uidsOf(const QList<UnifiedMailItem> &items)
{
    QList<qint64> uids;
    for (const UnifiedMailItem &item : items)
        uids << item.message().message().uid.value_or(-1);
    return uids;
}

// The list's failure in the words the screen shows; empty without one.
QString shownFailure(const MailboxViews &views)
{
    return views.failure() ? MailboxFailureText::of(*views.failure()) : QString();
}

int serverCalls(const QStringList &calls)
{
    int count = 0;
    for (const QString &call : calls) {
        if (!call.startsWith(QStringLiteral("cached")))
            ++count;
    }
    return count;
}

struct Harness {
    Source source;
    Accounts accounts;
    AccountMailboxes mailboxes;
    LocalMarks marks{{}, [] { return MailFixtures::at(1000); }};
    MailboxViews views{source, accounts, mailboxes, marks};

    Harness()
    {
        accounts.list = {anna, ben};
        source.addAccount(anna, messages(1, 3));
        source.addAccount(ben, messages(11, 2));
    }
    void open(const ViewRequest &request) { TestTask::run(views.open(request)); }
    QString key(const StoredAccount &account, qint64 uid, const QString &path = QStringLiteral("INBOX")) const
    {
        return account.identity() + QStringLiteral("::") + path + QStringLiteral("::") + QString::number(uid);
    }
};

} // namespace

Q_DECLARE_METATYPE(ViewRequest)

class TstMailboxViews : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppText::use(QStringLiteral("en")); }
    void everyViewOpensThroughOnePath_data();
    void everyViewOpensThroughOnePath();
    void cacheShowsBeforeTheServerAnswers();
    void singleAccountFailure_data();
    void singleAccountFailure();
    void allInboxesNamesEachFailingAccount();
    void noAccountsShowsItsText();
    void answerOfAViewLeftIsDropped();
    void olderPagesAppend();
    void olderPageFailureIsANotice();
    void refreshOpensTheCurrentViewAgain();
    void offsetsAreRememberedPerView();
};

void TstMailboxViews::everyViewOpensThroughOnePath_data()
{
    QTest::addColumn<ViewRequest>("request");
    QTest::addColumn<QList<qint64>>("uids");
    QTest::addColumn<QString>("viewKey");
    QTest::addColumn<bool>("asksServer");

    QTest::newRow("all inboxes") << ViewRequest::of(MailboxView::allInboxes) << QList<qint64>{12, 11, 3, 2, 1}
                                 << QStringLiteral("unified::inbox") << true;
    QTest::newRow("account inbox") << ViewRequest::accountInbox(anna) << QList<qint64>{3, 2, 1}
                                   << QStringLiteral("anna@example.test::inbox") << true;
    QTest::newRow("folder") << ViewRequest::folderOf(anna, folder(QStringLiteral("Archive")))
                            << QList<qint64>{41, 40} << QStringLiteral("anna@example.test::archive") << true;
    QTest::newRow("unread, all") << ViewRequest::unread(std::nullopt) << QList<qint64>{21, 2}
                                 << QStringLiteral("virtual::unread") << true;
    QTest::newRow("unread, one") << ViewRequest::unread(ben) << QList<qint64>{21}
                                 << QStringLiteral("virtual::unread::ben@example.test") << true;
    QTest::newRow("flagged") << ViewRequest::of(MailboxView::flagged) << QList<qint64>{3}
                             << QStringLiteral("virtual::starred") << true;
    QTest::newRow("pinned") << ViewRequest::of(MailboxView::pinned) << QList<qint64>{11, 2}
                            << QStringLiteral("virtual::pinned") << false;
    // Snoozed: by wake time, earliest first; the one whose time has come is not listed.
    QTest::newRow("snoozed") << ViewRequest::of(MailboxView::snoozed) << QList<qint64>{1, 12}
                             << QStringLiteral("virtual::snoozed") << false;
}

void TstMailboxViews::everyViewOpensThroughOnePath()
{
    QFETCH(ViewRequest, request);
    QFETCH(QList<qint64>, uids);
    QFETCH(QString, viewKey);
    QFETCH(bool, asksServer);

    Harness box;
    box.source.serverFolders.insert(QStringLiteral("anna@example.test::Archive"), messages(40, 2));
    box.source.unread.insert(anna.identity(), messages(2, 1, true));
    box.source.unread.insert(ben.identity(), messages(21, 1, true));
    box.source.flagged.insert(anna.identity(), messages(3, 1));
    box.marks.setPinnedKeys({box.key(anna, 2), box.key(ben, 11)});
    box.marks.setSnoozedUntil({{box.key(anna, 1), MailFixtures::at(1100)},
                               {box.key(ben, 12), MailFixtures::at(1200)},
                               {box.key(anna, 3), MailFixtures::at(900)}});
    box.open(ViewRequest::of(MailboxView::allInboxes));
    box.source.calls.clear();

    QSignalSpy changed(&box.views, &MailboxViews::visibleItemsChanged);
    box.open(request);
    QCOMPARE(box.views.view(), request.view);
    QCOMPARE(box.views.viewKey(), viewKey);
    QCOMPARE(uidsOf(box.views.visibleItems()), uids);
    QVERIFY(!box.views.loading());
    QVERIFY(!box.views.failure().has_value());
    QVERIFY(changed.count() >= 1);
    QCOMPARE(serverCalls(box.source.calls) > 0, asksServer);
}

void TstMailboxViews::cacheShowsBeforeTheServerAnswers()
{
    Harness box;
    MailboxLoadResult server = box.source.serverInboxes.value(anna.identity());
    server.messages = messages(1, 4); // a new message on the server
    box.source.serverInboxes.insert(anna.identity(), server);
    box.source.gate.close();

    QCoro::Task<void> opening = box.views.open(ViewRequest::of(MailboxView::allInboxes));
    QCOMPARE(uidsOf(box.views.visibleItems()), (QList<qint64>{12, 11, 3, 2, 1}));
    QVERIFY(!box.views.loading());
    QCOMPARE(box.mailboxes.inboxMessages(anna.email).size(), 3);

    box.source.gate.open();
    TestTask::run(std::move(opening));
    QCOMPARE(uidsOf(box.views.visibleItems()), (QList<qint64>{12, 11, 4, 3, 2, 1}));
    QCOMPARE(box.mailboxes.inboxMessages(anna.email).size(), 4);
    QVERIFY(!box.views.hasMore()); // pages shorter than 30
}

void TstMailboxViews::singleAccountFailure_data()
{
    QTest::addColumn<ViewRequest>("request");
    QTest::addColumn<bool>("cached");
    QTest::addColumn<QString>("error");

    const ViewRequest inbox = ViewRequest::accountInbox(anna);
    const ViewRequest archive = ViewRequest::folderOf(anna, folder(QStringLiteral("Archive")));
    QTest::newRow("inbox, nothing cached")
        << inbox << false << QStringLiteral("The Inbox for Anna@Example.test could not be loaded.");
    QTest::newRow("inbox, cached") << inbox << true << QString();
    QTest::newRow("folder, nothing cached")
        << archive << false << QStringLiteral("The Archive folder could not be loaded.");
    QTest::newRow("folder, cached") << archive << true << QString();
}

void TstMailboxViews::singleAccountFailure()
{
    QFETCH(ViewRequest, request);
    QFETCH(bool, cached);
    QFETCH(QString, error);

    Harness box;
    if (!cached) {
        box.source.cachedInboxes.clear();
    } else {
        box.source.cachedFolders.insert(QStringLiteral("anna@example.test::Archive"), messages(40, 2));
    }
    box.source.offline.insert(anna.identity());
    box.open(request);
    QVERIFY(!box.views.loading());
    QCOMPARE(shownFailure(box.views), error);
    QCOMPARE(box.views.visibleItems().isEmpty(), !cached);
}

void TstMailboxViews::allInboxesNamesEachFailingAccount()
{
    Harness box;
    box.source.cachedInboxes.clear();
    box.source.offline = {anna.identity(), ben.identity()};
    box.open(ViewRequest::of(MailboxView::allInboxes));
    QCOMPARE(shownFailure(box.views),
             QStringLiteral("Anna@Example.test: offline\nben@example.test: offline"));

    // One account answering is enough to show the list.
    box.source.offline = {ben.identity()};
    box.open(ViewRequest::of(MailboxView::allInboxes));
    QVERIFY(!box.views.failure().has_value());
    QCOMPARE(uidsOf(box.views.visibleItems()), (QList<qint64>{3, 2, 1}));
}

void TstMailboxViews::noAccountsShowsItsText()
{
    Harness box;
    box.accounts.list.clear();
    box.open(ViewRequest::of(MailboxView::allInboxes));
    QCOMPARE(box.accounts.rereads, 1);
    QVERIFY(!box.views.loading());
    QCOMPARE(box.views.failure()->kind, MailboxListFailure::Kind::noAccounts);
    QCOMPARE(shownFailure(box.views), QStringLiteral("No email accounts are registered."));
    // The words follow the language the screen shows them in.
    AppText::use(QStringLiteral("sq"));
    QCOMPARE(shownFailure(box.views), QStringLiteral("Nuk ka llogari email të regjistruara."));
    AppText::use(QStringLiteral("en"));

    // Accounts found by the read are taken, and the first one is selected.
    box.accounts.stored = {ben};
    box.open(ViewRequest::of(MailboxView::allInboxes));
    QCOMPARE(box.views.selectedAccount()->email, ben.email);
    QCOMPARE(uidsOf(box.views.visibleItems()), (QList<qint64>{12, 11}));
}

void TstMailboxViews::answerOfAViewLeftIsDropped()
{
    Harness box;
    box.source.serverFolders.insert(QStringLiteral("anna@example.test::Archive"), messages(40, 2));
    box.open(ViewRequest::of(MailboxView::allInboxes));
    box.marks.setPinnedKeys({box.key(ben, 12)});
    box.source.gate.close();

    QCoro::Task<void> folderLoad =
        box.views.open(ViewRequest::folderOf(anna, folder(QStringLiteral("Archive"))));
    QCOMPARE(box.views.view(), MailboxView::folder);
    box.open(ViewRequest::of(MailboxView::pinned));
    box.source.gate.open();
    TestTask::run(std::move(folderLoad));
    QCOMPARE(box.views.view(), MailboxView::pinned);
    QCOMPARE(uidsOf(box.views.visibleItems()), QList<qint64>{12});
    QVERIFY(!box.views.loading());
    // The folder's paging was not taken either.
    QVERIFY(!box.mailboxes.knowsPaging(QStringLiteral("anna@example.test::archive")));
}

void TstMailboxViews::olderPagesAppend()
{
    Harness box;
    box.source.addAccount(anna, messages(100, 30));
    box.source.pages.insert(QStringLiteral("anna@example.test::INBOX::2"),
                            MailMessagePage{messages(95, 5), false});

    // All Inboxes: the inbox with more gives its next page, which joins its loaded messages.
    box.open(ViewRequest::of(MailboxView::allInboxes));
    QVERIFY(box.views.hasMore());
    TestTask::run(box.views.loadOlder());
    QCOMPARE(box.views.visibleItems().size(), 30 + 5 + 2);
    QCOMPARE(box.mailboxes.inboxMessages(anna.email).size(), 35);
    QVERIFY(!box.views.hasMore());
    QVERIFY(!box.views.loadingOlder());
    QCOMPARE(box.mailboxes.nextPage(QStringLiteral("anna@example.test::inbox")), 3);

    // One account's inbox: the same path, the page shown once.
    box.open(ViewRequest::accountInbox(anna));
    QCOMPARE(box.views.visibleItems().size(), 30);
    QVERIFY(box.views.hasMore());
    TestTask::run(box.views.loadOlder());
    QCOMPARE(box.views.visibleItems().size(), 35);
    QCOMPARE(uidsOf(box.views.visibleItems()).first(), 129);
    QCOMPARE(uidsOf(box.views.visibleItems()).last(), 95);
    QVERIFY(!box.views.hasMore());
}

void TstMailboxViews::olderPageFailureIsANotice()
{
    Harness box;
    box.source.addAccount(anna, messages(100, 30));
    box.open(ViewRequest::accountInbox(anna));
    box.source.offline.insert(anna.identity());
    QSignalSpy notices(&box.views, &MailboxViews::notice);
    TestTask::run(box.views.loadOlder());
    QCOMPARE(notices.count(), 1);
    const MailboxNotice notice = notices.first().first().value<MailboxNotice>();
    QCOMPARE(notice.kind, MailboxNotice::Kind::olderPagesFailed);
    QCOMPARE(MailboxFailureText::of(notice), QStringLiteral("Older messages could not be loaded."));
    QCOMPARE(box.views.visibleItems().size(), 30);
    QVERIFY(box.views.hasMore());
    QVERIFY(!box.views.loadingOlder());
}

void TstMailboxViews::refreshOpensTheCurrentViewAgain()
{
    Harness box;
    box.open(ViewRequest::accountInbox(ben));
    const int generation = box.views.loadGeneration();
    box.source.addAccount(ben, messages(11, 3));
    box.source.gate.close();

    QCoro::Task<void> running = box.views.refresh();
    QVERIFY(box.views.refreshing());
    TestTask::run(box.views.refresh()); // ignored while one runs
    box.source.gate.open();
    TestTask::run(std::move(running));
    QVERIFY(!box.views.refreshing());
    QCOMPARE(box.accounts.rereads, 1);
    QCOMPARE(box.views.loadGeneration(), generation + 1);
    QCOMPARE(box.views.view(), MailboxView::accountInbox);
    QCOMPARE(uidsOf(box.views.visibleItems()), (QList<qint64>{13, 12, 11}));
}

void TstMailboxViews::offsetsAreRememberedPerView()
{
    Harness box;
    box.open(ViewRequest::of(MailboxView::allInboxes));
    QSignalSpy scrolled(&box.views, &MailboxViews::scrollTo);
    box.views.handleScroll(480, 5000);
    box.open(ViewRequest::of(MailboxView::flagged));
    QCOMPARE(scrolled.last().first().toDouble(), 0.0);
    box.open(ViewRequest::of(MailboxView::allInboxes));
    QCOMPARE(scrolled.last().first().toDouble(), 480.0);
    QCOMPARE(box.views.savedOffset(QStringLiteral("unified::inbox")), 480.0);
}

QTEST_MAIN(TstMailboxViews)
#include "tst_mailbox_views.moc"
