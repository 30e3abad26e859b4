// UnifiedMailItem keys and sort times, and the All Inboxes merge: duplicates, bodies, order.
#include "mail_fixtures.h"
#include "mailbox/unified_inbox_merger.h"
#include "mailbox/unified_mail_item.h"

#include <QTest>
#include <algorithm>

using MailFixtures::at;

namespace {

// Builds an INBOX item with an optional time and body, the two inputs the sort and merge rules
// depend on.
UnifiedMailItem item(const QString &account, qint64 uid, std::optional<QDateTime> time,
                     std::optional<QString> body = std::nullopt)
{
    MailFixtures::MessageFields fields;
    fields.uid = uid;
    fields.receivedAt = time;
    fields.cachedBodyText = body;
    return UnifiedMailItem(account, QStringLiteral("INBOX"), MailFixtures::message(fields));
}

// Keys in list order, for checking the order the merger produces.
QStringList keysOf(const QList<UnifiedMailItem> &items)
{
    QStringList keys;
    for (const UnifiedMailItem &i : items)
        keys << i.uniqueKey();
    return keys;
}

} // namespace

class TstUnifiedInbox : public QObject {
    Q_OBJECT

private slots:
    void keyUsesLowerCaseAccountFolderAndUid();
    void keyFallsBackToSequenceNumber();
    void sortTimeRules();
    void withMessageKeepsPlacementAndKey();
    void mergeOfEmptyListIsEmpty();
    void bodyWinsWhateverTheOrder_data();
    void bodyWinsWhateverTheOrder();
    void equalTimesOrderByKey();
    void undatedSortsLast();
    void preferNewerOnlyWhenStrictlyLater();
    void mergeIsIndependentOfInputOrder();
};

void TstUnifiedInbox::keyUsesLowerCaseAccountFolderAndUid()
{
    const UnifiedMailItem i(QStringLiteral(" Ana@Example.Test"), QStringLiteral("Archive/2026"),
                            MailFixtures::headerOnly(42, at(0)));
    // The account email is kept exactly as given, while the key trims and lowercases it; the
    // folder path keeps its case in the unique key.
    QCOMPARE(i.accountEmail(), QStringLiteral(" Ana@Example.Test"));
    QCOMPARE(i.accountKey(), QStringLiteral("ana@example.test"));
    QCOMPARE(i.uniqueKey(), QStringLiteral("ana@example.test::Archive/2026::42"));
}

void TstUnifiedInbox::keyFallsBackToSequenceNumber()
{
    MailFixtures::MessageFields fields;
    fields.sequenceId = 7;
    const UnifiedMailItem i(QStringLiteral("a@x.test"), QStringLiteral("INBOX"),
                            MailFixtures::message(fields));
    // Without a uid, the sequence number 7 takes the uid's place in the key.
    QCOMPARE(i.uniqueKey(), QStringLiteral("a@x.test::INBOX::7"));
}

void TstUnifiedInbox::sortTimeRules()
{
    QCOMPARE(item(QStringLiteral("a@x.test"), 1, at(5)).sortTime(), at(5));
    // An undated message sorts at the epoch, which is 0 ms, so it is older than any dated message.
    QCOMPARE(item(QStringLiteral("a@x.test"), 1, std::nullopt).sortTime(), UnifiedMailItem::epoch());
    QCOMPARE(UnifiedMailItem::epoch().toMSecsSinceEpoch(), 0);

    MailFixtures::MessageFields undated;
    undated.uid = 3;
    const UnifiedMailItem opened = UnifiedMailItem::forOpening(
        QStringLiteral("a@x.test"), QStringLiteral("INBOX"), MailFixtures::message(undated), at(30));
    // forOpening's time is used only when the message has none: the undated message sorts at
    // at(30), while the dated one keeps its own at(2).
    QCOMPARE(opened.sortTime(), at(30));
    const UnifiedMailItem dated = UnifiedMailItem::forOpening(
        QStringLiteral("a@x.test"), QStringLiteral("INBOX"), MailFixtures::headerOnly(3, at(2)), at(30));
    QCOMPARE(dated.sortTime(), at(2));
}

void TstUnifiedInbox::withMessageKeepsPlacementAndKey()
{
    const UnifiedMailItem before = item(QStringLiteral("A@x.test"), 9, at(1));
    // copyWith(true, true) marks the copy as seen and flagged, as the checks below confirm; the
    // item's key, account, folder and sort time must not change.
    const UnifiedMailItem after = before.withMessage(before.message().copyWith(true, true));
    QCOMPARE(after.uniqueKey(), before.uniqueKey());
    QCOMPARE(after.accountEmail(), before.accountEmail());
    QCOMPARE(after.folderPath(), before.folderPath());
    QCOMPARE(after.sortTime(), before.sortTime());
    QVERIFY(after.message().isSeen());
    QVERIFY(after.message().isFlagged());
}

void TstUnifiedInbox::mergeOfEmptyListIsEmpty()
{
    QVERIFY(UnifiedInboxMerger::merge({}).isEmpty());
}

void TstUnifiedInbox::bodyWinsWhateverTheOrder_data()
{
    QTest::addColumn<bool>("serverFirst");
    QTest::addColumn<bool>("serverOlder");
    // The four rows cover both input orders and a server copy that is the same age or older, so a
    // copy with a body must win over a newer one without a body.
    QTest::newRow("cache first") << false << false;
    QTest::newRow("server first") << true << false;
    QTest::newRow("cache first, server item older") << false << true;
    QTest::newRow("server first, server item older") << true << true;
}

void TstUnifiedInbox::bodyWinsWhateverTheOrder()
{
    QFETCH(bool, serverFirst);
    QFETCH(bool, serverOlder);
    const UnifiedMailItem cached = item(QStringLiteral("a@x.test"), 5, at(10));
    const UnifiedMailItem server =
        item(QStringLiteral("a@x.test"), 5, serverOlder ? at(9) : at(10), QStringLiteral("Hello there"));
    const QList<UnifiedMailItem> input =
        serverFirst ? QList<UnifiedMailItem>{server, cached} : QList<UnifiedMailItem>{cached, server};
    const QList<UnifiedMailItem> merged = UnifiedInboxMerger::merge(input);
    QCOMPARE(merged.size(), 1);
    // The whole server item must come out unchanged, not a mix of fields from the two copies.
    QCOMPARE(merged.first(), server);
}

void TstUnifiedInbox::equalTimesOrderByKey()
{
    const UnifiedMailItem zed = item(QStringLiteral("zed@x.test"), 1, at(3));
    const UnifiedMailItem ana = item(QStringLiteral("Ana@x.test"), 1, at(3));
    const QList<UnifiedMailItem> merged = UnifiedInboxMerger::merge({zed, ana});
    QCOMPARE(keysOf(merged), (QStringList{ana.uniqueKey(), zed.uniqueKey()}));
    // The comparator returns a negative value when its first argument sorts earlier, and zero for
    // the same item.
    QVERIFY(UnifiedInboxMerger::_compareNewestFirst(ana, zed) < 0);
    QVERIFY(UnifiedInboxMerger::_compareNewestFirst(zed, ana) > 0);
    QCOMPARE(UnifiedInboxMerger::_compareNewestFirst(ana, ana), 0);
}

void TstUnifiedInbox::undatedSortsLast()
{
    const UnifiedMailItem undated = item(QStringLiteral("a@x.test"), 1, std::nullopt);
    const UnifiedMailItem old =
        item(QStringLiteral("a@x.test"), 2, QDateTime(QDate(1999, 1, 1), QTime(0, 0), Qt::UTC));
    const UnifiedMailItem fresh = item(QStringLiteral("b@x.test"), 3, at(0));
    const QList<UnifiedMailItem> merged = UnifiedInboxMerger::merge({undated, old, fresh});
    // The undated item sorts at the 1970 epoch, older than the 1999 one, so it comes last.
    QCOMPARE(keysOf(merged), (QStringList{fresh.uniqueKey(), old.uniqueKey(), undated.uniqueKey()}));
}

void TstUnifiedInbox::preferNewerOnlyWhenStrictlyLater()
{
    const UnifiedMailItem first = item(QStringLiteral("a@x.test"), 1, at(1));
    MailFixtures::MessageFields fields;
    fields.uid = 1;
    fields.receivedAt = at(1);
    fields.subject = QStringLiteral("second copy");
    const UnifiedMailItem second(QStringLiteral("a@x.test"), QStringLiteral("INBOX"),
                                 MailFixtures::message(fields));
    // At an equal time and with neither copy having a body, the copy seen first is kept, and the
    // second does not displace it.
    QVERIFY(!UnifiedInboxMerger::_prefer(second, first));
    QCOMPARE(UnifiedInboxMerger::merge({first, second}).first(), first);

    const UnifiedMailItem later = item(QStringLiteral("a@x.test"), 1, at(2));
    // A strictly later time wins.
    QVERIFY(UnifiedInboxMerger::_prefer(later, first));
    QCOMPARE(UnifiedInboxMerger::merge({first, later}).first(), later);

    const UnifiedMailItem withHtml = UnifiedMailItem(
        QStringLiteral("a@x.test"), QStringLiteral("INBOX"),
        MailFixtures::message({.uid = 1, .receivedAt = at(0), .cachedBodyHtml = QStringLiteral("<p>x</p>")}));
    // An HTML body outranks a later time, and a later copy without a body cannot displace a copy
    // that has one.
    QVERIFY(UnifiedInboxMerger::_prefer(withHtml, later));
    QVERIFY(!UnifiedInboxMerger::_prefer(later, withHtml));
    const UnifiedMailItem blank = UnifiedMailItem(
        QStringLiteral("a@x.test"), QStringLiteral("INBOX"),
        MailFixtures::message({.uid = 1, .receivedAt = at(0), .cachedBodyText = QStringLiteral("  \n ")}));
    // Text that is only whitespace does not count as a body.
    QVERIFY(!UnifiedInboxMerger::_hasBody(blank.message()));
}

void TstUnifiedInbox::mergeIsIndependentOfInputOrder()
{
    QList<UnifiedMailItem> input;
    // Six uids per account give 12 distinct keys, and the extra copy of uid 0 for the first
    // account, which has a body, duplicates one of them, so 12 items remain.
    for (int i = 0; i < 6; ++i) {
        input << item(QStringLiteral("a@x.test"), i, at(i % 3));
        input << item(QStringLiteral("b@x.test"), i, at(i % 2));
    }
    input << item(QStringLiteral("a@x.test"), 0, at(0), QStringLiteral("body"));
    const QList<UnifiedMailItem> expected = UnifiedInboxMerger::merge(input);
    QCOMPARE(expected.size(), 12);
    // Reversing the input and then rotating it by five must give the identical list each time,
    // including which copy of the duplicate survives.
    std::reverse(input.begin(), input.end());
    QCOMPARE(UnifiedInboxMerger::merge(input), expected);
    std::rotate(input.begin(), input.begin() + 5, input.end());
    QCOMPARE(UnifiedInboxMerger::merge(input), expected);
}

QTEST_GUILESS_MAIN(TstUnifiedInbox)
#include "tst_unified_inbox.moc"
