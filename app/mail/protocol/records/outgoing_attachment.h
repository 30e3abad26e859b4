#pragma once

#include <QByteArray>
#include <QString>

// A file attached in the compose screen: its cleaned file name and its whole content.
struct OutgoingAttachment {
    QString name;
    QByteArray bytes;

    bool operator==(const OutgoingAttachment &) const = default;
};
