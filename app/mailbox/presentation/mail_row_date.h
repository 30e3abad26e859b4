#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The date column of a message row.
class MailRowDate {
public:
    // Empty when absent; in local time "HH:mm" when it falls on the same day as `now`, else "dd/MM/yyyy".
    static QString _formatDate(const std::optional<QDateTime> &date, const QDateTime &now);
};
