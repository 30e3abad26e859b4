// Pure rules of the mailbox views: full-download need, seen overrides over time, snoozed and pinned
// lists, unread counts, keys and new-mail detection.
#include "foundation/localization.h"
#include "mail_fixtures.h"
#include "mailbox/mailbox_controller.h"
#include "mailbox/mailbox_keys.h"
#include "mailbox/mailbox_lists.h"
#include "mailbox/new_mail_detector.h"
#include "mailbox/seen_overrides.h"

#include <QTest>

using MailFixtures::at;

Q_DECLARE_METATYPE(MailMessageItem)

namespace {

MailMessageItem withParts(const QList<MimePart> &parts, QList<MailAttachmentItem> attachments = {},
                          std::optional<bool> cachedHasAttachments = std::nullopt,
                          std::optional<QString> cachedText = std::nullopt)
{
    MailMessageItem::Fields fields;
    fields.message.uid = 1;
    fields.message.parts = parts;
    fields.attachments = attachments;
    fields.cachedHasAttachments = cachedHasAttachments;
    fields.cachedBodyText = cachedText;
    return MailMessageItem(fields);
}

MimePart textPart(const QString &type, const QString &text)
{
    MimePart part;
    part.mediaType = type;
    part.text = text;
    part.data = text.toUtf8();
    return part;
}

MailFolderItem inboxWithUnseen(int unseen)
{
    Mailbox mailbox;
    mailbox.path = QStringLiteral("INBOX");
    mailbox.messagesUnseen = unseen;
    return MailFolderItem(mailbox);
}

} // namespace

class TstMailboxRules : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppText::use(QStringLiteral("en")); }
    void hydration_data();
    void hydration();
    void seenOverrideWinsFor120Seconds();
    void seenOverrideIgnoresMessagesWithoutUid();
    void displayItemsHideSnoozedUntilWakeTime();
    void snoozedViewSortsByWakeTime();
    void pinnedViewKeepsOnlyPinnedInboxItems();
    void unreadFromFolders_data();
    void unreadFromFolders();
    void keys();
    void newMailOnlyAfterBaseline();
    void historyKeepsNewestAndLimit();
    void refreshedInboxKeepsOlderPages_data();
    void refreshedInboxKeepsOlderPages();
};

void TstMailboxRules::hydration_data()
{
    QTest::addColumn<MailMessageItem>("message");
    QTest::addColumn<bool>("needed");
    MailAttachmentItem attachment;
    attachment.fileName = QStringLiteral("a.pdf");
    attachment.mimeType = QStringLiteral("application/pdf");

    QTest::newRow("attachments marked, none listed")
        << withParts({textPart(QStringLiteral("text/html"), QStringLiteral("<p>Hi</p>"))}, {}, true) << true;
    QTest::newRow("attachments marked and listed")
        << withParts({textPart(QStringLiteral("text/plain"), QStringLiteral("Hi"))}, {attachment}, true)
        << false;
    QTest::newRow("html body") << withParts(
                                      {textPart(QStringLiteral("text/html"), QStringLiteral("<p>Hi</p>"))})
                               << false;
    QTest::newRow("plain text") << withParts(
                                       {textPart(QStringLiteral("text/plain"), QStringLiteral("Hello"))})
                                << false;
    QTest::newRow("header only") << withParts({}) << true;
    QTest::newRow("cached notice english")
        << withParts({}, {}, false, QStringLiteral("This email has no text content.")) << true;
    QTest::newRow("cached notice albanian")
        << withParts({}, {}, false, QStringLiteral("Ky email nuk ka përmbajtje tekstuale.")) << true;
    QTest::newRow("no content") << withParts({}, {}, false, QStringLiteral("  (No content) ")) << true;
    QTest::newRow("pa permbajtje") << withParts({}, {}, false, QStringLiteral("(pa përmbajtje)")) << true;
    QTest::newRow("loading ellipsis") << withParts({}, {}, false, QStringLiteral("Loading…")) << true;
    QTest::newRow("loading dots") << withParts({}, {}, false, QStringLiteral("loading...")) << true;
    QTest::newRow("real cached text")
        << withParts({}, {}, false, QStringLiteral("Loading the truck")) << false;
}

void TstMailboxRules::hydration()
{
    QFETCH(MailMessageItem, message);
    QFETCH(bool, needed);
    QCOMPARE(MailboxController::_messageBodyNeedsHydration(message), needed);
}

void TstMailboxRules::seenOverrideWinsFor120Seconds()
{
    SeenOverrides overrides;
    const MailMessageItem unread = MailFixtures::headerOnly(7, at(0));
    overrides.remember(QStringLiteral("Ana@X.test"), unread, true, at(10));
    QCOMPARE(SeenOverrides::seenKey(QStringLiteral("Ana@X.test"), 7), QStringLiteral("ana@x.test|7"));

    // A list fetched 60 s later still shows it unread: the local change wins (any folder, same UID).
    QList<MailMessageItem> list = overrides.apply(QStringLiteral("ana@x.test"), {unread}, at(11));
    QVERIFY(list.first().isSeen());
    // Other accounts are not touched.
    QVERIFY(!overrides.apply(QStringLiteral("bob@x.test"), {unread}, at(11)).first().isSeen());
    // At exactly 120 s it still holds; after 121 s the server's state wins and the override is gone.
    QVERIFY(overrides.apply(QStringLiteral("ana@x.test"), {unread}, at(10).addSecs(120)).first().isSeen());
    list = overrides.apply(QStringLiteral("ana@x.test"), {unread}, at(10).addSecs(121));
    QVERIFY(!list.first().isSeen());
    QVERIFY(overrides.isEmpty());
}

void TstMailboxRules::seenOverrideIgnoresMessagesWithoutUid()
{
    SeenOverrides overrides;
    MailFixtures::MessageFields fields;
    fields.sequenceId = 3;
    overrides.remember(QStringLiteral("a@x.test"), MailFixtures::message(fields), true, at(0));
    QVERIFY(overrides.isEmpty());
}

void TstMailboxRules::displayItemsHideSnoozedUntilWakeTime()
{
    const UnifiedMailItem a(QStringLiteral("a@x.test"), QStringLiteral("INBOX"),
                            MailFixtures::headerOnly(1, at(0)));
    const UnifiedMailItem b(QStringLiteral("a@x.test"), QStringLiteral("INBOX"),
                            MailFixtures::headerOnly(2, at(1)));
    QMap<QString, QDateTime> snoozed;
    snoozed.insert(a.uniqueKey(), at(60));
    const QList<UnifiedMailItem> items{b, a};
    QCOMPARE(MailboxLists::displayItems(items, snoozed, false, at(30)), QList<UnifiedMailItem>{b});
    QCOMPARE(MailboxLists::displayItems(items, snoozed, true, at(30)), items);
    QCOMPARE(MailboxLists::snoozedItems(items, snoozed, at(30)), QList<UnifiedMailItem>{a});
    // At the wake time it returns.
    QCOMPARE(MailboxLists::displayItems(items, snoozed, false, at(60)), items);
    QVERIFY(MailboxLists::snoozedItems(items, snoozed, at(60)).isEmpty());
}

void TstMailboxRules::snoozedViewSortsByWakeTime()
{
    QList<UnifiedMailItem> items;
    QMap<QString, QDateTime> snoozed;
    for (int i = 1; i <= 3; ++i) {
        items << UnifiedMailItem(QStringLiteral("a@x.test"), QStringLiteral("INBOX"),
                                 MailFixtures::headerOnly(i, at(i)));
        snoozed.insert(items.last().uniqueKey(), at(100 - i));
    }
    const QList<UnifiedMailItem> sorted = MailboxLists::snoozedItems(items, snoozed, at(0));
    QCOMPARE(sorted.size(), 3);
    QCOMPARE(sorted.at(0).message().message().uid, 3);
    QCOMPARE(sorted.at(2).message().message().uid, 1);
}

void TstMailboxRules::pinnedViewKeepsOnlyPinnedInboxItems()
{
    QList<UnifiedMailItem> items;
    for (int i = 1; i <= 4; ++i)
        items << UnifiedMailItem(QStringLiteral("a@x.test"), QStringLiteral("INBOX"),
                                 MailFixtures::headerOnly(i, at(i)));
    const QSet<QString> pinned{items.at(0).uniqueKey(), items.at(2).uniqueKey(),
                               QStringLiteral("a@x.test::Archive::99")};
    const QList<UnifiedMailItem> shown = MailboxLists::pinnedItems(items, pinned);
    QCOMPARE(shown, (QList<UnifiedMailItem>{items.at(2), items.at(0)}));
}

void TstMailboxRules::unreadFromFolders_data()
{
    QTest::addColumn<int>("loadedUnseen");
    QTest::addColumn<int>("serverUnseen");
    QTest::addColumn<bool>("inboxListed");
    QTest::addColumn<int>("expected");
    QTest::newRow("server counter larger") << 2 << 40 << true << 40;
    QTest::newRow("loaded larger") << 5 << 1 << true << 5;
    QTest::newRow("no inbox in folders") << 3 << 40 << false << 3;
}

void TstMailboxRules::unreadFromFolders()
{
    QFETCH(int, loadedUnseen);
    QFETCH(int, serverUnseen);
    QFETCH(bool, inboxListed);
    QFETCH(int, expected);
    QList<MailMessageItem> loaded;
    for (int i = 0; i < loadedUnseen; ++i)
        loaded << MailFixtures::headerOnly(i + 1, at(i));
    loaded << MailFixtures::message({.uid = 100, .receivedAt = at(0), .seen = true});
    Mailbox sent;
    sent.path = QStringLiteral("Sent");
    sent.messagesUnseen = 99;
    QList<MailFolderItem> folders{MailFolderItem(sent)};
    if (inboxListed)
        folders << inboxWithUnseen(serverUnseen);
    QCOMPARE(MailboxLists::unseenCount(loaded), loadedUnseen);
    QCOMPARE(MailboxLists::unreadFromFolders(loaded, folders), expected);
}

void TstMailboxRules::keys()
{
    QCOMPARE(MailboxKeys::mailboxKey(QStringLiteral("Ana@X.test"), QStringLiteral("INBOX/Work")),
             QStringLiteral("ana@x.test::inbox/work"));
    QCOMPARE(MailboxKeys::notificationKey(QStringLiteral("Ana@X.test"), MailFixtures::headerOnly(12, at(0))),
             QStringLiteral("ana@x.test::inbox::12"));
    const MailMessageItem noUid =
        MailFixtures::message({.receivedAt = QDateTime::fromMSecsSinceEpoch(1234567, Qt::UTC),
                               .subject = QStringLiteral("Hi There"),
                               .senderEmail = QStringLiteral("Bob@Y.test")});
    QCOMPARE(MailboxKeys::notificationKey(QStringLiteral("ana@x.test"), noUid),
             QStringLiteral("ana@x.test::bob@y.test::Hi There::1234567"));
    const MailMessageItem undated = MailFixtures::message({.subject = QStringLiteral("S")});
    QCOMPARE(MailboxKeys::notificationKey(QStringLiteral("ana@x.test"), undated),
             QStringLiteral("ana@x.test::sender@example.test::S::0"));
}

void TstMailboxRules::newMailOnlyAfterBaseline()
{
    const QString account = QStringLiteral("Ana@x.test");
    const QList<MailMessageItem> start{MailFixtures::headerOnly(1, at(0)),
                                       MailFixtures::headerOnly(2, at(1))};
    const QSet<QString> baseline = NewMailDetector::keysOf(account, start);
    // Not seeded, or no previous set: nothing.
    QVERIFY(NewMailDetector::collect(account, start, baseline, false, at(5)).isEmpty());
    QVERIFY(NewMailDetector::collect(account, start, std::nullopt, true, at(5)).isEmpty());
    // Messages known at start never notify.
    QVERIFY(NewMailDetector::collect(account, start, baseline, true, at(5)).isEmpty());

    QList<MailMessageItem> later = start;
    later << MailFixtures::message({.uid = 3, .receivedAt = at(2), .subject = QString()});
    later << MailFixtures::message({.uid = 4, .receivedAt = at(3), .seen = true});
    later << MailFixtures::message({.uid = 5});
    const QList<StoredMailNotification> fresh =
        NewMailDetector::collect(account, later, baseline, true, at(5));
    QCOMPARE(fresh.size(), 2); // the seen one is not new mail
    QCOMPARE(fresh.at(0).messageKey, QStringLiteral("ana@x.test::inbox::3"));
    QCOMPARE(fresh.at(0).subject, QStringLiteral("(No subject)"));
    QCOMPARE(fresh.at(0).accountEmail, account);
    QVERIFY(!fresh.at(0).isRead);
    QCOMPARE(fresh.at(0).id,
             QString::number(at(5).toMSecsSinceEpoch() * 1000) + QStringLiteral("::ana@x.test::inbox::3"));
    QCOMPARE(fresh.at(1).messageKey, QStringLiteral("ana@x.test::inbox::5"));
    QCOMPARE(fresh.at(1).receivedAt, at(5)); // undated: now
    // The same message in a later sync does not notify again.
    QVERIFY(NewMailDetector::collect(account, later, NewMailDetector::keysOf(account, later), true, at(6))
                .isEmpty());
}

void TstMailboxRules::historyKeepsNewestAndLimit()
{
    QList<StoredMailNotification> old;
    for (int i = 0; i < 200; ++i) {
        StoredMailNotification n;
        n.messageKey = QStringLiteral("k") + QString::number(i);
        old << n;
    }
    QList<StoredMailNotification> fresh;
    for (int i = 0; i < 12; ++i) {
        StoredMailNotification n;
        n.messageKey = QStringLiteral("new") + QString::number(i);
        fresh << n;
    }
    StoredMailNotification again;
    again.messageKey = QStringLiteral("k0");
    again.subject = QStringLiteral("fresh copy");
    fresh << again;
    const QList<StoredMailNotification> merged = NewMailDetector::mergeHistory(fresh, old);
    QCOMPARE(merged.size(), 200);
    QCOMPARE(merged.first().messageKey, QStringLiteral("new0"));
    QCOMPARE(merged.at(12).subject, QStringLiteral("fresh copy"));
    QCOMPARE(merged.at(13).messageKey, QStringLiteral("k1"));
}

// UIDs from..to, newest (highest) first; 0 stands for a message without UID.
static QList<MailMessageItem> uidRange(qint64 from, qint64 to)
{
    QList<MailMessageItem> messages;
    for (qint64 uid = from; uid >= to; --uid) {
        MailMessageItem::Fields fields;
        if (uid > 0)
            fields.message.uid = uid;
        messages.append(MailMessageItem(fields));
    }
    return messages;
}

void TstMailboxRules::refreshedInboxKeepsOlderPages_data()
{
    QTest::addColumn<QList<MailMessageItem>>("loaded");
    QTest::addColumn<QList<MailMessageItem>>("page");
    QTest::addColumn<qint64>("newest");
    QTest::addColumn<qint64>("oldest");
    QTest::addColumn<int>("size");
    // Three pages loaded (UIDs 90 down to 1), a refreshed first page with two new messages on top.
    QTest::newRow("new mail over three pages")
        << uidRange(90, 1) << uidRange(92, 63) << qint64(92) << qint64(1) << 92;
    // Nothing new: the page is what the list held on top.
    QTest::newRow("nothing new") << uidRange(90, 1) << uidRange(90, 61) << qint64(90) << qint64(1) << 90;
    // A short page is the whole inbox: older loaded messages were deleted on the server.
    QTest::newRow("short page is the whole inbox")
        << uidRange(90, 1) << uidRange(90, 80) << qint64(90) << qint64(80) << 11;
    // An older page fetched after new mail had arrived repeats the end of the page before it.
    QTest::newRow("overlapping pages")
        << uidRange(90, 61) + uidRange(62, 33) << uidRange(92, 63) << qint64(92) << qint64(33) << 60;
    QTest::newRow("nothing loaded yet")
        << QList<MailMessageItem>() << uidRange(30, 1) << qint64(30) << qint64(1) << 30;
    // Messages without UIDs cannot be placed: the page replaces the list.
    QTest::newRow("page without UIDs") << uidRange(90, 1) << uidRange(29, 0) << qint64(29) << qint64(0) << 30;
}

void TstMailboxRules::refreshedInboxKeepsOlderPages()
{
    QFETCH(QList<MailMessageItem>, loaded);
    QFETCH(QList<MailMessageItem>, page);
    QFETCH(qint64, newest);
    QFETCH(qint64, oldest);
    QFETCH(int, size);
    const QList<MailMessageItem> merged =
        MailboxLists::refreshedInbox(loaded, page, MailboxController::pageSize);
    QCOMPARE(merged.size(), size);
    QCOMPARE(merged.first().message().uid.value_or(0), newest);
    QCOMPARE(merged.last().message().uid.value_or(0), oldest);
}

QTEST_GUILESS_MAIN(TstMailboxRules)
#include "tst_mailbox_rules.moc"
