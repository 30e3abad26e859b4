/*
 * Converts between screen records (MailMessageItem, MailFolderItem) and cache rows
 * (CachedMailMessage, CachedMailFolder), and merges fetched rows into cached ones. Messages are
 * keyed by their UID or, lacking one, their sequence number, and a row read back gets both fields
 * set to that key. Text read from the cache passes through SafeText::wellFormed before it reaches
 * an item, and previews also pass through HtmlText::toPlain.
 */
#include "mail/repository/mail_cache_rows.h"

#include "mail/protocol/message/mime_message_parser.h"
#include "mail/protocol/records/icon_kind.h"
#include "mail/protocol/text/html_text.h"
#include "mail/protocol/text/safe_text.h"

#include <QStringList>

namespace MailCacheRows {

namespace {

// This is the no-preview notice as stored, and messageFromCache maps it back to an empty preview.
const QString &noPreviewText()
{
    static const QString text = QStringLiteral("Pa përmbajtje paraprake");
    return text;
}

QString quotedAddress(const MailAddress &address)
{
    // A name made only of spaces counts as missing and yields the bare address.
    QString name = address.personalName.trimmed();
    if (name.isEmpty())
        return address.email;
    name.replace(QLatin1Char('"'), QLatin1Char('\''));
    return QStringLiteral("\"%1\" <%2>").arg(name, address.email);
}

MailboxFlags flagsOfSpecialUse(const std::optional<QString> &specialUse)
{
    // Maps the stored special-use names back to mailbox flags, with "starred" becoming the flagged
    // flag. An absent or unknown name gives no flags.
    static const QList<QPair<QString, MailboxFlag>> table = {
        {QStringLiteral("inbox"), MailboxFlag::inbox},     {QStringLiteral("sent"), MailboxFlag::sent},
        {QStringLiteral("drafts"), MailboxFlag::drafts},   {QStringLiteral("trash"), MailboxFlag::trash},
        {QStringLiteral("junk"), MailboxFlag::junk},       {QStringLiteral("archive"), MailboxFlag::archive},
        {QStringLiteral("starred"), MailboxFlag::flagged},
    };
    if (!specialUse)
        return {};
    for (const auto &[name, flag] : table) {
        if (*specialUse == name)
            return flag;
    }
    return {};
}

} // namespace

std::optional<qint64> cacheIdOf(const MailMessageItem &item)
{
    if (item.message().uid)
        return item.message().uid;
    return item.message().sequenceId;
}

QString recipientsOf(const MailMessageItem &item)
{
    // To addresses come before Cc addresses, joined with a comma and a space. An item with neither
    // gives an empty string.
    QStringList parts;
    for (const MailAddress &address : item.message().to)
        parts << quotedAddress(address);
    for (const MailAddress &address : item.message().cc)
        parts << quotedAddress(address);
    return parts.join(QStringLiteral(", "));
}

QList<CachedMailMessage> toCachedMessages(const QString &accountId, const MailFolderItem &folder,
                                          const QList<MailMessageItem> &items, const QDateTime &now)
{
    QList<CachedMailMessage> rows;
    rows.reserve(items.size());
    for (const MailMessageItem &item : items) {
        const std::optional<qint64> id = cacheIdOf(item);
        if (!id)
            continue;
        CachedMailMessage row;
        row.accountId = accountId;
        row.folderPath = folder.path();
        row.uid = *id;
        // An empty Message-ID is not copied into the row.
        if (!item.message().messageId.isEmpty())
            row.messageId = item.message().messageId;
        row.subject = item.subject();
        row.senderName = item.sender();
        row.senderEmail = item.senderEmail();
        row.preview = item.preview();
        row.receivedAt = item.receivedAt();
        row.isSeen = item.isSeen();
        row.isFlagged = item.isFlagged();
        row.hasAttachments = item.hasAttachments();
        const QString text = item.bodyText();
        // Both the English and the Albanian notice are checked.
        if (text != MailMessageItem::noTextContentEnglish() &&
            text != MailMessageItem::noTextContentAlbanian())
            row.bodyText = text;
        row.bodyHtml = item.bodyHtml();
        row.updatedAt = now;
        row.recipients = recipientsOf(item);
        rows << row;
    }
    return rows;
}

MailMessageItem messageFromCache(const CachedMailMessage &row)
{
    MimeMessage message;
    message.uid = row.uid;
    // Both fields get the row's key, which may itself have been a sequence number when it was
    // stored.
    message.sequenceId = row.uid;
    // The stored To and Cc addresses come back as the To header, so the row's person of a sent message is
    // its first recipient.
    if (!row.recipients.isEmpty()) {
        message.toHeader = row.recipients;
        // The quoted form that recipientsOf produced is what parseAddressList receives here.
        message.to = MimeMessageParser::parseAddressList(row.recipients);
    }
    if (row.messageId && !row.messageId->isEmpty())
        message.messageId = *row.messageId;
    if (!row.subject.isEmpty())
        message.subject = row.subject;
    // A sender is set only when an address was stored, so a name with no address is left out of
    // message.from.
    if (!row.senderEmail.isEmpty())
        message.from = {MailAddress{row.senderName, row.senderEmail}};

    MailMessageItem::Fields fields;
    fields.message = message;
    fields.sender = SafeText::wellFormed(row.senderName);
    fields.senderEmail = SafeText::wellFormed(row.senderEmail);
    fields.subject = SafeText::wellFormed(row.subject);
    // The stored notice becomes an empty preview, and any other preview is stripped of HTML and
    // repaired.
    fields.preview =
        row.preview == noPreviewText() ? QString() : SafeText::wellFormed(HtmlText::toPlain(row.preview));
    fields.receivedAt = row.receivedAt;
    fields.isSeen = row.isSeen;
    fields.isFlagged = row.isFlagged;
    fields.cachedHasAttachments = row.hasAttachments;
    fields.cachedBodyText = row.bodyText;
    fields.cachedBodyHtml = row.bodyHtml;
    return MailMessageItem(fields);
}

MailFolderItem folderFromCache(const CachedMailFolder &row)
{
    Mailbox mailbox;
    mailbox.name = row.displayName;
    mailbox.path = row.path;
    // Every cached folder gets the "/" separator.
    mailbox.pathSeparator = QStringLiteral("/");
    // The row's counts are narrowed to int.
    mailbox.messagesExists = static_cast<int>(row.messageCount);
    mailbox.messagesUnseen = static_cast<int>(row.unreadCount);
    mailbox.flags = flagsOfSpecialUse(row.specialUse);
    return MailFolderItem(mailbox);
}

CachedMailFolder folderToCache(const QString &accountId, const MailFolderItem &folder, const QDateTime &now)
{
    CachedMailFolder row;
    row.accountId = accountId;
    row.path = folder.path();
    row.displayName = folder.name();
    // The stored special-use name is the one derived from the folder's icon kind, and
    // flagsOfSpecialUse reads it back.
    row.specialUse = iconKindName(folder.iconKind());
    row.unreadCount = folder.mailbox().messagesUnseen;
    row.messageCount = folder.mailbox().messagesExists;
    row.updatedAt = now;
    return row;
}

CachedMailMessage mergeRow(const CachedMailMessage &cached, const CachedMailMessage &fresh)
{
    // Starts from the fresh row, so its flags and its non-empty texts win.
    CachedMailMessage row = fresh;
    // A fresh row with no Message-ID takes the cached one.
    if (!row.messageId)
        row.messageId = cached.messageId;
    auto keep = [](QString &value, const QString &old) {
        if (value.isEmpty())
            value = old;
    };
    keep(row.subject, cached.subject);
    keep(row.senderName, cached.senderName);
    keep(row.senderEmail, cached.senderEmail);
    keep(row.preview, cached.preview);
    keep(row.recipients, cached.recipients);
    if (!row.receivedAt)
        row.receivedAt = cached.receivedAt;
    // An attachment mark on either side is kept.
    row.hasAttachments = fresh.hasAttachments || cached.hasAttachments;
    // Bodies come only from the cached row, so a merge does not carry a fetched body over, and it
    // never removes a cached one.
    row.bodyText = cached.bodyText;
    row.bodyHtml = cached.bodyHtml;
    return row;
}

MailMessageItem mergeCachedBody(const MailMessageItem &item, const CachedMailMessage &row)
{
    MailMessageItem::Fields fields = item.fields();
    // An empty row preview leaves the item's own preview, and an item without a date takes the
    // row's date.
    if (!row.preview.isEmpty())
        fields.preview = row.preview;
    if (!fields.receivedAt)
        fields.receivedAt = row.receivedAt;
    // The attachment mark and both bodies come from the row, whatever the item held.
    fields.cachedHasAttachments = row.hasAttachments;
    fields.cachedBodyText = row.bodyText;
    fields.cachedBodyHtml = row.bodyHtml;
    return MailMessageItem(fields);
}

} // namespace MailCacheRows
