/*
 * Formats a row's date as a time for today or as a day/month/year date otherwise.
 */
#include "mailbox/presentation/mail_row_date.h"

QString MailRowDate::_formatDate(const std::optional<QDateTime> &date, const QDateTime &now)
{
    if (!date || !date->isValid())
        return {};
    const QDateTime local = date->toLocalTime();
    const QDate today = now.toLocalTime().date();
    // Both values are compared in local time, so the day boundary is the user's midnight.
    if (local.date() == today)
        return QStringLiteral("%1:%2")
            .arg(local.time().hour(), 2, 10, QLatin1Char('0'))
            .arg(local.time().minute(), 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1/%2/%3")
        .arg(local.date().day(), 2, 10, QLatin1Char('0'))
        .arg(local.date().month(), 2, 10, QLatin1Char('0'))
        .arg(local.date().year());
}
