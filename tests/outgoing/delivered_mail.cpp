/*
 * Reads delivered messages back for the tests over a blocking IMAP connection of its own, and
 * answers questions about them. find selects a folder, searches it for a marker, fetches each hit
 * whole and fills a DeliveredMessage with the raw bytes, the header lines unfolded by headerLines,
 * the parser's MimeMessage and its flags. The member functions then work only on those stored
 * parts, without going back to the server. folderWith turns a special-use flag into a folder path
 * that callers hand to find. Each free function opens, uses and closes its own connection.
 */
#include "delivered_mail.h"

#include "mail/protocol/message/mime_message_parser.h"
#include "mail/protocol/services/imap_connection.h"
#include "mail/protocol/services/mail_socket_type.h"

// Names come in message order, with duplicates kept and nothing decoded.
QStringList DeliveredMessage::headerNames() const
{
    QStringList names;
    for (const auto &header : headers)
        names << QString::fromLatin1(header.first);
    return names;
}

// Every header whose name matches without regard to case is counted, so a repeated header counts
// each time it appears. The tests use this to prove that a header occurs exactly once, or not at
// all.
int DeliveredMessage::count(const QByteArray &name) const
{
    return static_cast<int>(std::count_if(headers.cbegin(), headers.cend(), [&](const auto &header) {
        return header.first.compare(name, Qt::CaseInsensitive) == 0;
    }));
}

// Only the first match is decoded. When no name matches, the result is a null string, which
// compares equal to an empty expected value.
QString DeliveredMessage::header(const QByteArray &name) const
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return MimeMessageParser::decodeHeaderText(header.second);
    }
    return QString();
}

// This is a prefix match, so "image/" takes image/png as well. Parts with an attachment
// disposition are left to attachments(), so the two lists never share a part.
QList<MimePart> DeliveredMessage::partsOfType(const QString &mediaTypePrefix) const
{
    QList<MimePart> found;
    for (const MimePart &part : parsed.parts) {
        if (part.mediaType.startsWith(mediaTypePrefix) && !part.isAttachmentDisposition())
            found << part;
    }
    return found;
}

QList<MimePart> DeliveredMessage::attachments() const
{
    QList<MimePart> found;
    for (const MimePart &part : parsed.parts) {
        if (part.isAttachmentDisposition())
            found << part;
    }
    return found;
}

namespace DeliveredMail {

// Only the block before the first CRLF CRLF is read; if there is no blank line, the whole input is
// read. A line that starts with a space or tab is trimmed and appended, after one space, to the
// previous header. For example, "Subject: a" followed by " b" gives ("Subject", "a b").
QList<QPair<QByteArray, QByteArray>> headerLines(const QByteArray &raw)
{
    QList<QPair<QByteArray, QByteArray>> headers;
    qsizetype end = raw.indexOf("\r\n\r\n");
    const QByteArray block = end < 0 ? raw : raw.left(end);
    // The input is split on LF and any trailing CR is stripped, so lines ending in CRLF and in a
    // bare LF both parse.
    for (const QByteArray &line : block.split('\n')) {
        const QByteArray text = line.endsWith('\r') ? line.chopped(1) : line;
        if (text.isEmpty())
            continue;
        if ((text.at(0) == ' ' || text.at(0) == '\t') && !headers.isEmpty()) {
            headers.last().second += ' ' + text.trimmed();
            continue;
        }
        const qsizetype colon = text.indexOf(':');
        headers.append({text.left(colon).trimmed(), text.mid(colon + 1).trimmed()});
    }
    return headers;
}

QString folderWith(const StoredAccount &account, const QString &caFile, MailboxFlag flag)
{
    ImapConnection connection(MailServerSettings::imapOf(account, caFile));
    connection.connect();
    QString path;
    // Only the first listed folder that carries the flag is kept. Later matches are ignored once a
    // path is set.
    for (const Mailbox &mailbox : connection.list()) {
        if (path.isEmpty() && mailbox.hasFlag(flag))
            path = mailbox.path;
    }
    connection.disconnect();
    return path;
}

QList<DeliveredMessage> find(const StoredAccount &account, const QString &caFile, const QString &folderPath,
                             const QString &marker)
{
    ImapConnection connection(MailServerSettings::imapOf(account, caFile));
    connection.connect();
    Mailbox mailbox;
    mailbox.path = folderPath;
    connection.select(mailbox);
    const QList<qint64> uids = connection.uidSearchText(marker, true);
    QList<DeliveredMessage> found;
    // No FETCH is sent for an empty hit list, and the result is then empty.
    if (!uids.isEmpty()) {
        for (const ImapFetchedMessage &fetched : connection.fetchUids(uids, ImapFetchForm::whole)) {
            DeliveredMessage message;
            // If a fetch returns no raw bytes, raw stays empty, and so do the header lines taken
            // from it.
            message.raw = fetched.raw.value_or(QByteArray());
            message.headers = headerLines(message.raw);
            message.parsed = MimeMessageParser::parse(message.raw, fetched.fetch);
            message.flags = message.parsed.flags;
            found << message;
        }
    }
    connection.disconnect();
    return found;
}

} // namespace DeliveredMail
