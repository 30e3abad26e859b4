#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the server says about a message beside its content: identity, flags and size.
struct MailFetchInfo {
    std::optional<qint64> uid;
    std::optional<qint64> sequenceId;
    QStringList flags;
    qint64 size = 0;

    bool operator==(const MailFetchInfo &) const = default;
};
