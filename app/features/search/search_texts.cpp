/*
 * Builds the search screen's texts, each in English or Albanian through AppText::tr.
 */
#include "features/search/search_texts.h"

#include "foundation/localization.h"

namespace SearchTexts {

// Both dates are compared as local calendar days. days counts from the hit's day forward to today,
// so a future hit gives a negative count and falls through to the month check. Example: a hit on
// the 3rd with today the 10th gives 7, so not This week, but This month when month and year match.
QString dateGroup(const QDateTime &now, const QDateTime &date)
{
    const QDate today = now.toLocalTime().date();
    const QDate day = date.toLocalTime().date();
    const qint64 days = day.daysTo(today);
    if (days == 0)
        return AppText::tr(QStringLiteral("Today"), QStringLiteral("Sot"));
    if (days == 1)
        return AppText::tr(QStringLiteral("Yesterday"), QStringLiteral("Dje"));
    if (days >= 2 && days <= 6)
        return AppText::tr(QStringLiteral("This week"), QStringLiteral("Këtë javë"));
    if (day.year() == today.year() && day.month() == today.month())
        return AppText::tr(QStringLiteral("This month"), QStringLiteral("Këtë muaj"));
    return AppText::tr(QStringLiteral("Older"), QStringLiteral("Më të vjetra"));
}

QString noResults()
{
    return AppText::tr(QStringLiteral("No emails were found."), QStringLiteral("Nuk u gjet asnjë email."));
}

QString serverFailed(const QString &reason)
{
    return AppText::tr(QStringLiteral("The search on the mail servers failed: "),
                       QStringLiteral("Kërkimi në serverët e postës dështoi: ")) +
           reason;
}

} // namespace SearchTexts
