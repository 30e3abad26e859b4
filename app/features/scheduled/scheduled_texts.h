#pragma once

#include "mailbox/compose/scheduled_message.h"

#include <QDateTime>
#include <QString>

// The texts of the Scheduled screen, in the current language.
namespace ScheduledTexts {

QString noMessages();
QString noSubject();
QString sendTime(const QDateTime &time);
// The state line of a row; empty for a message that simply waits for its time.
QString stateOf(const ScheduledMessage &message);
// Why the last attempt failed.
QString failureOf(const ScheduledMessage &message);
QString keptAside();
QString readFailed();
QString changeFailed();
QString chooseFutureTime();
QString invalidDate();
QString beingSent();
QString gone();
QString cancelled();
QString rescheduled(const QDateTime &time);

} // namespace ScheduledTexts
