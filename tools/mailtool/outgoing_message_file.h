#pragma once

#include "mail/protocol/records/outgoing_attachment.h"

#include <QList>
#include <QString>
#include <QStringList>

// MESSAGE.json of the send and draft calls: {"to": [...], "cc": [...], "bcc": [...], "subject": "...",
// "html": "...", "text": "...", "attachments": ["path", ...]}. Address members may also be one string of
// comma-separated addresses; missing members are empty.
struct OutgoingMessageFile {
    QStringList to;
    QStringList cc;
    QStringList bcc;
    QString subject;
    QString html;
    QString text;
    QList<OutgoingAttachment> attachments; // named by the file's own name, read whole

    // Throws MailToolError (failure) when the file or an attachment cannot be read or the JSON is wrong.
    static OutgoingMessageFile read(const QString &path);

    bool operator==(const OutgoingMessageFile &) const = default;
};
