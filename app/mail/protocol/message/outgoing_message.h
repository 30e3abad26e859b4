#pragma once

#include "mail/protocol/records/message_threading.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One file part of an outgoing message.
struct OutgoingFilePart {
    QString fileName;
    QByteArray bytes;
    std::optional<QDateTime> modified; // written as the disposition's modification-date when present
    QString path; // when set, the content is this file's, read while the message is written (bytes unused)

    bool operator==(const OutgoingFilePart &) const = default;
};

// A further header of an outgoing message (delivery options), written after the standard ones.
struct OutgoingHeader {
    QByteArray name;
    QString value;

    bool operator==(const OutgoingHeader &) const = default;
};

// Everything an outgoing message is built from. Addresses are bare; display names stay empty.
struct OutgoingMessage {
    QString from;
    QStringList to;
    QStringList cc;
    QStringList bcc;
    QString subject;
    QString html;
    QString text;
    QList<OutgoingFilePart> attachments;
    QList<OutgoingHeader> headers;
    MessageThreading threading; // written as In-Reply-To and References

    bool operator==(const OutgoingMessage &) const = default;
};
