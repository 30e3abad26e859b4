#pragma once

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

    bool operator==(const OutgoingFilePart &) const = default;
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

    bool operator==(const OutgoingMessage &) const = default;
};
