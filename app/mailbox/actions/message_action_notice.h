#pragma once

#include "mail/protocol/services/mail_error.h"

#include <QMetaType>

#include <exception>
#include <optional>

// What a message action tells the user at the bottom of the screen, as a value; MessageActionText chooses
// the words in the current language when it is shown.
struct MessageActionNotice {
    enum class Kind {
        failed,           // one action failed: `failure` or `error`
        deleted,          // `count` messages deleted, UNDO possible while `batch` waits
        updated,          // a bulk action: `count` updated, `failures` failed
        moved,            // `count` messages moved
        notMoved,         // `failures` messages could not be moved
        sameFolderNeeded, // a bulk move of items from several accounts or folders
        snoozed,          // one message snoozed
    };

    Kind kind = Kind::failed;
    int count = 0;
    int failures = 0;
    int batch = 0;
    std::exception_ptr failure;
    // failed: the failure; updated, moved, notMoved: the first failure of the run, when there was one.
    std::optional<MailError> error;

    static MessageActionNotice of(Kind kind, int count = 0, int failures = 0)
    {
        MessageActionNotice notice;
        notice.kind = kind;
        notice.count = count;
        notice.failures = failures;
        return notice;
    }
    static MessageActionNotice failedWith(std::exception_ptr failure)
    {
        MessageActionNotice notice;
        notice.failure = std::move(failure);
        return notice;
    }
    static MessageActionNotice failedWith(MailError error)
    {
        MessageActionNotice notice;
        notice.error = std::move(error);
        return notice;
    }
};

Q_DECLARE_METATYPE(MessageActionNotice)
