#pragma once

#include <QDateTime>
#include <QString>

// The search screen's texts built in C++, in the current language (AppText).
namespace SearchTexts {

// "Today", "Yesterday", "This week", "This month" or "Older" for a hit dated `date`, seen from `now`.
QString dateGroup(const QDateTime &now, const QDateTime &date);
QString noResults();
QString serverFailed(const QString &reason);

} // namespace SearchTexts
