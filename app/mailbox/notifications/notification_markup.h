#pragma once

#include <QString>

// Text from a message (sender, subject, preview) made safe for a notification body that the server reads
// as markup: the characters of tags and entities become entities, and control characters other than line
// feeds and tabs become spaces, so a subject can neither format nor hide parts of the notification.
namespace NotificationMarkup {
QString escape(const QString &text);
// The same cleaning of control characters without the entities (for a body shown as plain text and for
// titles).
QString plain(const QString &text);
} // namespace NotificationMarkup
