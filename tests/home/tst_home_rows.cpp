// The message list's rows: what one row shows, and how the list model keeps the view's position
// (in-place changes, appended pages, resets).
#include "features/mailbox/mail_home_view_model.h"
#include "features/mailbox/mail_row.h"
#include "features/mailbox/mail_row_list_model.h"
#include "foundation/localization.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Builds one message in the demo account's INBOX. Only the uid, subject and seen flag vary; the
// received time of 09:05 falls on the same day as the "now" in rowShowsTheMessage.
UnifiedMailItem item(qint64 uid, const QString &subject, bool seen = false)
{
    MailMessageItem::Fields fields;
    fields.message.uid = uid;
    fields.sender = QStringLiteral("Ana Hoxha");
    fields.senderEmail = QStringLiteral("ana@x.test");
    fields.subject = subject;
    fields.preview = QStringLiteral("preview");
    fields.isSeen = seen;
    fields.receivedAt = QDateTime(QDate(2026, 12, 16), QTime(9, 5));
    return UnifiedMailItem(QStringLiteral("Demo@Vontari.test"), QStringLiteral("INBOX"),
                           MailMessageItem(fields));
}

// Returns rows in the order the uids are given, each with subject "s", unchecked and with an empty
// context. The model therefore sees exactly this order.
QList<MailRow> rows(std::initializer_list<qint64> uids)
{
    QList<MailRow> list;
    for (const qint64 uid : uids)
        list.append(MailRow::from(item(uid, QStringLiteral("s")), false, {}));
    return list;
}

} // namespace

class TestHomeRows : public QObject {
    Q_OBJECT

private slots:
    // Albanian is switched on in rowShowsTheMessage, and the later checks compare English text, so
    // each test ends back on English.
    void cleanup() { AppText::use(QStringLiteral("en")); }

    void rowShowsTheMessage()
    {
        MailRow::Context context;
        context.now = QDateTime(QDate(2026, 12, 16), QTime(18, 0));
        // An empty subject makes the row show the localized placeholder, which is "(Pa subjekt)"
        // once Albanian is active.
        const UnifiedMailItem unread = item(7, QString());
        context.pinnedKeys = {unread.uniqueKey()};
        context.openKey = unread.uniqueKey();
        context.virtualView = true;
        AppText::use(QStringLiteral("sq"));
        const MailRow row = MailRow::from(unread, false, context);
        QCOMPARE(row.key, QStringLiteral("demo@vontari.test::INBOX::7"));
        QCOMPARE(row.personLine, QStringLiteral("Ana Hoxha"));
        QCOMPARE(row.initial, QStringLiteral("A"));
        QCOMPARE(row.subject, QStringLiteral("(Pa subjekt)"));
        // The message arrived earlier on the same day as context.now, so the date column shows
        // only the time.
        QCOMPARE(row.date, QStringLiteral("09:05"));
        QVERIFY(row.unread && row.pinned && row.open && row.showAccountChip);
        QVERIFY(!row.snoozed && !row.checked);
        // The account colour follows the address as stored: "Demo@Vontari.test".
        QCOMPARE(row.accountColor.size(), 7);
    }

    void setRowsKeepsThePosition()
    {
        MailRowListModel model;
        // The spies are attached before the first fill, so that fill is counted as the first
        // reset.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

        model.setRows(rows({1, 2, 3}));
        QCOMPARE(model.count(), 3);
        QCOMPARE(resets.size(), 1);

        // An older page appended: rows are inserted at the end, nothing resets.
        model.setRows(rows({1, 2, 3, 4, 5}));
        QCOMPARE(resets.size(), 1);
        QCOMPARE(inserts.size(), 1);
        // rowsInserted carries (parent, first, last). Going from three rows to five appends rows 3
        // to 4, which is two rows after the existing ones.
        QCOMPARE(inserts.first().at(1).toInt(), 3);
        QCOMPARE(inserts.first().at(2).toInt(), 4);

        // The same keys with a changed flag: data changes in place.
        QList<MailRow> ticked = rows({1, 2, 3, 4, 5});
        ticked[2].checked = true;
        model.setRows(ticked);
        QCOMPARE(resets.size(), 1);
        // The one flipped flag is reported through dataChanged, with no reset and no insert.
        QCOMPARE(changes.size(), 1);
        QCOMPARE(model.data(model.index(2), MailRowListModel::CheckedRole).toBool(), true);

        // Nothing changed: no signal at all.
        model.setRows(ticked);
        // Setting an identical list emits nothing, so the view neither repaints nor moves.
        QCOMPARE(changes.size(), 1);

        // Another view: a reset.
        model.setRows(rows({9}));
        // Here the keys share nothing with the shown rows, so the model resets.
        QCOMPARE(resets.size(), 2);
        QCOMPARE(model.data(model.index(0), MailRowListModel::KeyRole).toString(),
                 QStringLiteral("demo@vontari.test::INBOX::9"));
    }

    // A refresh that brings new mail on top, drops a deleted message or both keeps the rows the list
    // already shows (and so its place): rows move by key, never by a reset.
    void setRowsMovesRowsByKey_data()
    {
        QTest::addColumn<QList<qint64>>("before");
        QTest::addColumn<QList<qint64>>("after");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("removed");
        QTest::addColumn<bool>("reset");
        using L = QList<qint64>;
        QTest::newRow("new mail on top") << L{5, 4, 3} << L{7, 6, 5, 4, 3} << 2 << 0 << false;
        QTest::newRow("one deleted in the middle") << L{5, 4, 3, 2} << L{5, 3, 2} << 0 << 1 << false;
        QTest::newRow("new on top, old ones gone") << L{5, 4, 3, 2, 1} << L{6, 5, 4, 3} << 1 << 2 << false;
        // Going from 9,7,5,3 to 10,9,8,5,4,3 inserts 10, 8 and 4 (three rows) and removes 7 (one
        // row).
        QTest::newRow("runs inserted and removed")
            << L{9, 7, 5, 3} << L{10, 9, 8, 5, 4, 3} << 3 << 1 << false;
        QTest::newRow("older page appended") << L{5, 4} << L{5, 4, 3, 2} << 2 << 0 << false;
        // The same keys in a new order are expected to reset rather than to move rows.
        QTest::newRow("another order") << L{1, 2, 3} << L{3, 2, 1} << 0 << 0 << true;
        QTest::newRow("nothing in common") << L{1, 2} << L{8, 9} << 0 << 0 << true;
    }

    void setRowsMovesRowsByKey()
    {
        QFETCH(QList<qint64>, before);
        QFETCH(QList<qint64>, after);
        QFETCH(int, inserted);
        QFETCH(int, removed);
        QFETCH(bool, reset);
        const auto rowsOf = [](const QList<qint64> &uids) {
            QList<MailRow> list;
            for (const qint64 uid : uids)
                list.append(MailRow::from(item(uid, QStringLiteral("s")), false, {}));
            return list;
        };
        MailRowListModel model;
        model.setRows(rowsOf(before));
        // The spies are created only after the first fill, so they record only the second setRows.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy counts(&model, &MailRowListModel::countChanged);
        model.setRows(rowsOf(after));

        QCOMPARE(resets.size(), reset ? 1 : 0);
        // Adds last minus first plus one over every signal. One insert spanning rows 0 to 1
        // therefore counts the same as two single-row inserts: 1 - 0 + 1 = 2.
        const auto spanned = [](const QSignalSpy &spy) {
            int rows = 0;
            for (const QList<QVariant> &call : spy)
                rows += call.at(2).toInt() - call.at(1).toInt() + 1;
            return rows;
        };
        QCOMPARE(spanned(inserts), inserted);
        QCOMPARE(spanned(removals), removed);
        // countChanged fires once when the size differs. Going from 4 to 6 fires it once, while
        // "another order" (3 to 3) fires none even though it resets.
        QCOMPARE(counts.size(), before.size() == after.size() ? 0 : 1);
        QList<MailRow> expected = rowsOf(after);
        // Whatever path the update took, the final rows equal a fresh build of the new list.
        QCOMPARE(model.rows(), expected);
    }

    void viewModelWithoutAppStaysEmpty()
    {
        MailHomeViewModel vm;
        QVERIFY(!vm.ready());
        // 1120 is the first wide width; just below it the layout is medium, and 759 is narrow.
        QCOMPARE(vm.layoutFor(1120), QStringLiteral("wide"));
        QCOMPARE(vm.layoutFor(1119.9), QStringLiteral("medium"));
        QCOMPARE(vm.layoutFor(759), QStringLiteral("narrow"));
        QCOMPARE(vm.pageTitle(), QStringLiteral("All Inboxes"));
        QCOMPARE(vm.sidebarWidth(), 286.0);
        QCOMPARE(vm.listWidth(), 470.0);
        vm.resizeList(1000, 1200);
        // Asking for 1000 in a 1200 window leaves the list at 0.48 × 1200 = 576.
        QCOMPARE(vm.listWidth(), 0.48 * 1200);
        vm.fitPanes(1120);
        // Fitting to 1120 narrows the list to 0.48 × 1120 = 537.6 and leaves the sidebar at 286.
        QCOMPARE(vm.listWidth(), 0.48 * 1120);
        QCOMPARE(vm.sidebarWidth(), 286.0);
        QSignalSpy snacks(&vm, &MailHomeViewModel::snack);
        QSignalSpy searches(&vm, &MailHomeViewModel::searchRequested);
        vm.openSearch();
        QCOMPARE(searches.size(), 1);
        QSignalSpy settings(&vm, &MailHomeViewModel::settingsRequested);
        vm.openSettings();
        QCOMPARE(settings.size(), 1);
        // With no message open, the reply action emits no snack.
        vm.openMessageAction(QStringLiteral("reply")); // nothing while no message is open
        QCOMPARE(snacks.size(), 0);
    }
};

QTEST_MAIN(TestHomeRows)
#include "tst_home_rows.moc"
