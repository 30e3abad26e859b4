// The pure conversions between screen records and cache rows, and the merge rule for fresh rows.
#include "mail/repository/mail_cache_rows.h"

#include <QTest>

// Each slot builds its own inputs and calls only static MailCacheRows functions, so the slots
// share no state and can run in any order.
class TstMailCacheRows : public QObject {
    Q_OBJECT

private slots:
    void folderRoleFromSpecialUse_data();
    void folderRoleFromSpecialUse();
    void folderRoundTrip();
    void mergeKeepsBodiesAndMissingTexts();
    void recipientsAreQuoted();
    void rowToItem();
    void itemsWithoutIdAreSkipped();
};

// The specialUse text is matched exactly: "Sent" with a capital letter gives no flags, just like
// the plain "folder" role. The "starred" role maps to MailboxFlag::flagged rather than to a flag
// of its own name.
void TstMailCacheRows::folderRoleFromSpecialUse_data()
{
    QTest::addColumn<QString>("specialUse");
    QTest::addColumn<MailboxFlags>("flags");
    QTest::newRow("inbox") << QStringLiteral("inbox") << MailboxFlags(MailboxFlag::inbox);
    QTest::newRow("sent") << QStringLiteral("sent") << MailboxFlags(MailboxFlag::sent);
    QTest::newRow("drafts") << QStringLiteral("drafts") << MailboxFlags(MailboxFlag::drafts);
    QTest::newRow("trash") << QStringLiteral("trash") << MailboxFlags(MailboxFlag::trash);
    QTest::newRow("junk") << QStringLiteral("junk") << MailboxFlags(MailboxFlag::junk);
    QTest::newRow("archive") << QStringLiteral("archive") << MailboxFlags(MailboxFlag::archive);
    QTest::newRow("starred") << QStringLiteral("starred") << MailboxFlags(MailboxFlag::flagged);
    QTest::newRow("folder") << QStringLiteral("folder") << MailboxFlags();
    QTest::newRow("unknown") << QStringLiteral("Sent") << MailboxFlags();
}

// The row sets no separator, yet the folder comes back with "/" as its path separator. The row's
// messageCount (9) and unreadCount (3) land in messagesExists and messagesUnseen.
void TstMailCacheRows::folderRoleFromSpecialUse()
{
    QFETCH(QString, specialUse);
    QFETCH(MailboxFlags, flags);
    CachedMailFolder row;
    row.path = QStringLiteral("Some/Path");
    row.displayName = QStringLiteral("Path");
    row.specialUse = specialUse;
    row.unreadCount = 3;
    row.messageCount = 9;
    // Only the flags differ between data rows; the other checks show that path, name and counts
    // carry over for every role, including an unknown one.
    const MailFolderItem folder = MailCacheRows::folderFromCache(row);
    QCOMPARE(folder.mailbox().flags, flags);
    QCOMPARE(folder.path(), row.path);
    QCOMPARE(folder.mailbox().name, row.displayName);
    QCOMPARE(folder.mailbox().pathSeparator, QStringLiteral("/"));
    QCOMPARE(folder.mailbox().messagesExists, 9);
    QCOMPARE(folder.mailbox().messagesUnseen, 3);
}

// The write direction turns the inbox flag into the specialUse text "inbox" and copies the counts,
// 4 unseen into unreadCount and 12 existing into messageCount. Reading the row back must again
// give an inbox folder.
void TstMailCacheRows::folderRoundTrip()
{
    Mailbox mailbox;
    mailbox.path = QStringLiteral("INBOX");
    mailbox.name = QStringLiteral("INBOX");
    mailbox.flags = MailboxFlag::inbox;
    mailbox.messagesExists = 12;
    mailbox.messagesUnseen = 4;
    const QDateTime now = QDateTime::currentDateTime();
    const CachedMailFolder row =
        MailCacheRows::folderToCache(QStringLiteral("a@b.c"), MailFolderItem(mailbox), now);
    QCOMPARE(row.specialUse, std::optional<QString>(QStringLiteral("inbox")));
    QCOMPARE(row.unreadCount, 4);
    QCOMPARE(row.messageCount, 12);
    QVERIFY(MailCacheRows::folderFromCache(row).isInbox());
}

// The merge rule: a field the fresh row sets wins, as with subject and the seen and flagged marks.
// A field the fresh row leaves unset keeps the cached value, as with messageId, senderName,
// preview and receivedAt. A body already in the cache is kept even when the fresh row carries text
// of its own.
void TstMailCacheRows::mergeKeepsBodiesAndMissingTexts()
{
    CachedMailMessage cached;
    cached.uid = 7;
    cached.messageId = QStringLiteral("<m@x>");
    cached.subject = QStringLiteral("Old subject");
    cached.senderName = QStringLiteral("Ana");
    cached.preview = QStringLiteral("old preview");
    cached.receivedAt = QDateTime(QDate(2026, 1, 2), QTime(3, 4));
    // The fresh row never sets hasAttachments, so the merged row must still report the cached
    // true.
    cached.hasAttachments = true;
    cached.bodyText = QStringLiteral("kept body");
    cached.bodyHtml = QStringLiteral("<p>kept</p>");
    cached.isSeen = false;

    CachedMailMessage fresh;
    fresh.uid = 7;
    fresh.subject = QStringLiteral("New subject");
    // The flags move from false to true here, which shows that the fresh values replace the cached
    // ones and are not combined with them.
    fresh.isSeen = true;
    fresh.isFlagged = true;
    // The fresh row has a body text, but the merged row must keep the cached body text and HTML.
    fresh.bodyText = QStringLiteral("header-only text");

    const CachedMailMessage merged = MailCacheRows::mergeRow(cached, fresh);
    QCOMPARE(merged.messageId, cached.messageId);
    QCOMPARE(merged.subject, fresh.subject);
    QCOMPARE(merged.senderName, cached.senderName);
    QCOMPARE(merged.preview, cached.preview);
    QCOMPARE(merged.receivedAt, cached.receivedAt);
    QVERIFY(merged.hasAttachments);
    QCOMPARE(merged.bodyText, cached.bodyText);
    QCOMPARE(merged.bodyHtml, cached.bodyHtml);
    QVERIFY(merged.isSeen);
    QVERIFY(merged.isFlagged);
}

// The first name shows three rules: surrounding spaces are trimmed, inner double quotes become
// single quotes, and the name is wrapped in double quotes. A blank name leaves the bare address.
// To entries come before Cc entries, and all are joined with ", ".
void TstMailCacheRows::recipientsAreQuoted()
{
    MailMessageItem::Fields fields;
    fields.message.uid = 1;
    fields.message.to = {MailAddress{QStringLiteral(" Ana \"A\" Hoxha "), QStringLiteral("ana@x.al")},
                         MailAddress{QStringLiteral("  "), QStringLiteral("bare@x.al")}};
    fields.message.cc = {MailAddress{QStringLiteral("Cc Person"), QStringLiteral("cc@x.al")}};
    const QString recipients = MailCacheRows::recipientsOf(MailMessageItem(fields));
    QCOMPARE(recipients, QStringLiteral("\"Ana 'A' Hoxha\" <ana@x.al>, bare@x.al, \"Cc Person\" <cc@x.al>"));

    // Back from the cache, they are the message's To addresses.
    CachedMailMessage row;
    row.uid = 1;
    row.recipients = recipients;
    // Parsing the cached recipients gives all three addresses as To, including the one that was
    // Cc. The swapped quotes stay single after parsing.
    const QList<MailAddress> to = MailCacheRows::messageFromCache(row).message().to;
    QCOMPARE(to.size(), 3);
    QCOMPARE(to.at(0).personalName, QStringLiteral("Ana 'A' Hoxha"));
    QCOMPARE(to.at(0).email, QStringLiteral("ana@x.al"));
    QCOMPARE(to.at(1).email, QStringLiteral("bare@x.al"));
    QCOMPARE(to.at(2).email, QStringLiteral("cc@x.al"));
}

// The row's uid fills both uid and sequenceId of the message, and the sender email becomes the
// single From address.
void TstMailCacheRows::rowToItem()
{
    CachedMailMessage row;
    row.uid = 42;
    row.subject = QStringLiteral("Hello");
    row.senderName = QStringLiteral("Ana");
    row.senderEmail = QStringLiteral("ana@x.al");
    row.preview = QStringLiteral("Pa përmbajtje paraprake");
    row.hasAttachments = true;
    row.bodyText = QStringLiteral("body");
    const MailMessageItem item = MailCacheRows::messageFromCache(row);
    QCOMPARE(item.message().uid, std::optional<qint64>(42));
    QCOMPARE(item.message().sequenceId, std::optional<qint64>(42));
    QCOMPARE(item.message().from.size(), 1);
    QCOMPARE(item.message().from.first().email, row.senderEmail);
    // This row's preview text does not reach the item: preview() comes back empty even though the
    // row has a preview.
    QCOMPARE(item.preview(), QString());
    // The cached attachment mark and body are exposed through the cached accessors, separate from
    // the message's own fields.
    QCOMPARE(item.cachedHasAttachments(), std::optional<bool>(true));
    QCOMPARE(item.cachedBodyText(), row.bodyText);

    // With no sender email there is no From entry at all, not an entry with an empty address. The
    // preview's HTML entity is decoded, so "a &amp; b" becomes "a & b".
    row.senderEmail.clear();
    row.preview = QStringLiteral("a &amp; b");
    const MailMessageItem noAddress = MailCacheRows::messageFromCache(row);
    QVERIFY(noAddress.message().from.isEmpty());
    QCOMPARE(noAddress.preview(), QStringLiteral("a & b"));
}

// The first item has neither uid nor sequenceId and is dropped. The second has only sequenceId 5,
// which becomes the row's uid.
void TstMailCacheRows::itemsWithoutIdAreSkipped()
{
    MailMessageItem::Fields withSequence;
    withSequence.message.sequenceId = 5;
    const QList<MailMessageItem> items{MailMessageItem(MailMessageItem::Fields{}),
                                       MailMessageItem(withSequence)};
    const QList<CachedMailMessage> rows = MailCacheRows::toCachedMessages(
        QStringLiteral("a@b.c"), MailFolderItem(), items, QDateTime::currentDateTime());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().uid, 5);
    // An item without a body gives a row whose bodyText is unset, not an empty string, so the row
    // counts as header-only.
    QVERIFY(!rows.first().bodyText.has_value());
}

QTEST_GUILESS_MAIN(TstMailCacheRows)
#include "tst_mail_cache_rows.moc"
