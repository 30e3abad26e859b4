// A background sync result applied to the mailbox: blocked senders go to Junk, local seen changes win, new
// mail is found only after the baseline, older pages stay, counts and the list follow.
#include "foundation/localization.h"
#include "mail_fixtures.h"
#include "mailbox/marks/local_marks.h"
#include "mailbox/sync/sync_result_applier.h"
#include "mailbox/sync/unread_counts.h"
#include "mailbox/views/account_mailboxes.h"
#include "mailbox/views/mailbox_views.h"
#include "mailbox_fakes.h"
#include "support/run_task.h"

#include <QSignalSpy>
#include <QTest>
#include <algorithm>

using namespace MailboxFakes;

namespace {

// Two accounts, so the view tests can tell one account's inbox from another's.
const StoredAccount anna = account(QStringLiteral("anna@example.test"));
const StoredAccount ben = account(QStringLiteral("ben@example.test"));

// Real mailbox, count, mark and view objects run over fake sources, and the applier's junk mover
// and history saver are replaced by lambdas that only record what they receive.
struct Harness {
    Source source;
    Accounts accounts;
    AccountMailboxes mailboxes;
    // Members are initialised in declaration order, so each one comes after everything it is
    // constructed from; reordering them would pass references to objects not yet built.
    UnreadCounts counts{mailboxes};
    // A fixed clock, shared with the applier below, makes the times the marks and the applier
    // record the same on every run.
    LocalMarks marks{{}, [] { return MailFixtures::at(1000); }};
    MailboxViews views{source, accounts, mailboxes, marks};
    // Holds the uid of each message sent to Junk, or -1 for a message without a uid.
    QList<qint64> movedToJunk;
    QList<QList<StoredMailNotification>> savedHistory;
    SyncResultApplier applier{
        mailboxes,
        counts,
        marks,
        views,
        [this](StoredAccount, MailFolderItem, MailMessageItem message) -> QCoro::Task<void> {
            movedToJunk << message.message().uid.value_or(-1);
            co_return;
        },
        [this](QList<StoredMailNotification> history) -> QCoro::Task<void> {
            savedHistory << history;
            co_return;
        },
        [] { return MailFixtures::at(1000); }};

    Harness()
    {
        accounts.list = {anna, ben};
        source.addAccount(anna, messages(1, 3));
        source.addAccount(ben, messages(11, 2));
        // A view is opened up front so the applier has visible items to update.
        TestTask::run(views.open(ViewRequest::of(MailboxView::allInboxes)));
    }
    // Builds a sync result whose first folder serves as the inbox, with the given unseen count on
    // it.
    BackgroundSyncResult result(const StoredAccount &account, const QList<MailMessageItem> &inbox,
                                int inboxUnseen = 0) const
    {
        BackgroundSyncResult result;
        result.account = account;
        result.folders = folders(inboxUnseen);
        result.inbox = result.folders.first();
        result.messages = inbox;
        return result;
    }
};

// The received time follows the uid, so a higher uid is also a newer message.
MailMessageItem from(qint64 uid, const QString &sender)
{
    MailFixtures::MessageFields fields;
    fields.uid = uid;
    fields.receivedAt = MailFixtures::at(static_cast<int>(uid));
    fields.senderEmail = sender;
    return MailFixtures::message(fields);
}

} // namespace

// Needed so that ViewRequest can be a QTest data column.
Q_DECLARE_METATYPE(ViewRequest)

class TstSyncResultApplier : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppText::use(QStringLiteral("en")); }
    void newMailOnlyAfterTheBaseline();
    void blockedSendersGoToJunk();
    void seenChangesWinAndDismiss();
    void olderPagesStayAndCountsFollow();
    void listChangesOnlyWhereThatInboxShows_data();
    void listChangesOnlyWhereThatInboxShows();
};

void TstSyncResultApplier::newMailOnlyAfterTheBaseline()
{
    Harness box;
    const QList<MailMessageItem> withNew =
        QList<MailMessageItem>{MailFixtures::headerOnly(4, MailFixtures::at(4))} + messages(1, 3);
    // Before the baseline nothing notifies.
    QVERIFY(box.applier.apply(box.result(anna, withNew)).newMail.isEmpty());

    Harness seeded;
    // After seeding from the listed accounts, uid 4 is the only message the applier has not seen,
    // so it is the one reported; its key joins the account, inbox and uid.
    seeded.applier.seedBaseline(seeded.accounts.list);
    const SyncResultApplier::Applied applied = seeded.applier.apply(seeded.result(anna, withNew));
    QCOMPARE(applied.newMail.size(), 1);
    QCOMPARE(applied.newMail.first().messageKey, QStringLiteral("anna@example.test::inbox::4"));
    QCOMPARE(seeded.applier.history().size(), 1);
    // Polled because the history saver is a coroutine, and the recorded save may complete after
    // apply returns.
    QTRY_COMPARE(seeded.savedHistory.size(), 1);
    // The same result again finds nothing new.
    QVERIFY(seeded.applier.apply(seeded.result(anna, withNew)).newMail.isEmpty());
    QCOMPARE(seeded.applier.history().size(), 1);
}

void TstSyncResultApplier::blockedSendersGoToJunk()
{
    Harness box;
    // The blocked address is stored in lower case, but the sender below has spaces and capitals,
    // so the match must trim and ignore case.
    box.applier.setBlockedSenders({QStringLiteral("spam@bad.test")});
    const QList<MailMessageItem> inbox{from(9, QStringLiteral(" Spam@Bad.test ")),
                                       from(8, QStringLiteral("a@b.test"))};
    box.applier.apply(box.result(anna, inbox));
    // Polled because the move to Junk goes through the asynchronous mover.
    QTRY_COMPARE(box.movedToJunk, QList<qint64>{9});
    // The blocked message leaves the stored inbox, and only uid 8 remains.
    QCOMPARE(box.mailboxes.inboxMessages(anna.email).size(), 1);
    QCOMPARE(box.mailboxes.inboxMessages(anna.email).first().message().uid, 8);
}

void TstSyncResultApplier::seenChangesWinAndDismiss()
{
    Harness box;
    const QList<MailMessageItem> unseen = messages(1, 3, true);
    box.marks.rememberSeen(anna.email, unseen.at(1), true); // uid 2 read here, not yet on the server
    const SyncResultApplier::Applied applied = box.applier.apply(box.result(anna, unseen));
    // Only uid 2 is reported, because only its local mark differs from the server's unseen state;
    // uid 2 ends up seen, and uid 3 keeps the server's unseen state.
    QCOMPARE(applied.seenKeys, QStringList{QStringLiteral("anna@example.test::inbox::2")});
    QVERIFY(box.mailboxes.inboxMessage(anna.email, 2)->isSeen());
    QVERIFY(!box.mailboxes.inboxMessage(anna.email, 3)->isSeen());
}

void TstSyncResultApplier::olderPagesStayAndCountsFollow()
{
    Harness box;
    // Thirty newest loaded, then an older page of five.
    box.mailboxes.setInboxMessages(anna.email, messages(100, 30) + messages(95, 5));
    const QList<MailMessageItem> page = messages(101, 30, true); // one new message on top
    // One new message on top of the 35 already loaded gives 36, so the five older messages stay
    // even though the page does not include them.
    box.applier.apply(box.result(anna, page, 45));
    QCOMPARE(box.mailboxes.inboxMessages(anna.email).size(), 36);
    // The unread count comes from the result's inbox unseen value of 45, not from counting the
    // loaded messages.
    QCOMPARE(box.counts.of(anna.email), 45);
    QVERIFY(box.mailboxes.hasMore(QStringLiteral("anna@example.test::inbox")));
    // Paging state survives the sync: more remains to load, and the next page to fetch is 2.
    QCOMPARE(box.mailboxes.nextPage(QStringLiteral("anna@example.test::inbox")), 2);
}

void TstSyncResultApplier::listChangesOnlyWhereThatInboxShows_data()
{
    QTest::addColumn<ViewRequest>("request");
    QTest::addColumn<bool>("listChanges");

    // Only views that show the first account's inbox, on its own or within All Inboxes, are
    // expected to change.
    QTest::newRow("all inboxes") << ViewRequest::of(MailboxView::allInboxes) << true;
    QTest::newRow("that inbox") << ViewRequest::accountInbox(anna) << true;
    QTest::newRow("another inbox") << ViewRequest::accountInbox(ben) << false;
    QTest::newRow("flagged") << ViewRequest::of(MailboxView::flagged) << false;
}

void TstSyncResultApplier::listChangesOnlyWhereThatInboxShows()
{
    QFETCH(ViewRequest, request);
    QFETCH(bool, listChanges);

    Harness box;
    TestTask::run(box.views.open(request));
    const QList<UnifiedMailItem> before = box.views.visibleItems();
    // The spy is attached after the view is opened, so only a change caused by the apply is
    // counted.
    QSignalSpy changed(&box.views, &MailboxViews::visibleItemsChanged);
    // The result adds uid 4 to the first account's three messages.
    box.applier.apply(box.result(anna, messages(1, 4)));
    QCOMPARE(changed.count(), listChanges ? 1 : 0);
    const bool hasNew =
        std::any_of(box.views.visibleItems().cbegin(), box.views.visibleItems().cend(),
                    [](const UnifiedMailItem &item) { return item.message().message().uid == 4; });
    QCOMPARE(hasNew, listChanges);
    if (!listChanges)
        QCOMPARE(box.views.visibleItems(), before);
}

QTEST_MAIN(TstSyncResultApplier)
#include "tst_sync_result_applier.moc"
