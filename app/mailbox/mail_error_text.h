#pragma once

#include "mail/protocol/services/mail_error.h"
#include "mail/store/sqlite/mail_store_exception.h"

#include <QString>

// The user's words for a mail failure, in the current language: the one place where the mailbox turns the
// kinds of failures into text. A failure during an action reads "<action>: <failure>".
class MailErrorText {
public:
    static QString of(const MailError &error);
    static QString of(MailStoreException::Kind kind);
    // The warning of a message that was sent but whose Sent copy could not be filed.
    static QString sentCopyWarning(const MailError &error);

    // The failure alone, and the action alone, as they appear in the text above.
    static QString failure(const MailError &error);
    static QString action(MailError::Action action, const QString &folder);
};
