#pragma once

#include "foundation/account/stored_account.h"
#include "mail/protocol/records/mailbox.h"
#include "mail/protocol/records/mime_message.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// A message read back from a mailbox over IMAP: its bytes as the server keeps them, its header lines
// (unfolded, undecoded), and the message parsed by the mail services' own parser.
struct DeliveredMessage {
    QByteArray raw;
    QList<QPair<QByteArray, QByteArray>> headers;
    MimeMessage parsed;
    QStringList flags;

    QStringList headerNames() const;
    int count(const QByteArray &name) const;
    // The first header of this name, RFC 2047 words decoded; empty when missing.
    QString header(const QByteArray &name) const;
    QList<MimePart> partsOfType(const QString &mediaTypePrefix) const;
    QList<MimePart> attachments() const;
};

// Blocking reads of a mailbox on the demo provider (the test's own connection, not the services').
namespace DeliveredMail {

// The path of the account's folder with this special-use flag (empty when none).
QString folderWith(const StoredAccount &account, const QString &caFile, MailboxFlag flag);
// Every message in the folder whose text holds the marker.
QList<DeliveredMessage> find(const StoredAccount &account, const QString &caFile, const QString &folderPath,
                             const QString &marker);
// The header lines of a message, continuation lines joined to their header.
QList<QPair<QByteArray, QByteArray>> headerLines(const QByteArray &raw);

} // namespace DeliveredMail
