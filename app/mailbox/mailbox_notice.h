#pragma once

#include <QMetaType>

#include <exception>

// Something the mailbox tells the user in passing (a line at the bottom of the screen), as a value: the
// screen chooses the words in the current language (MailboxNoticeText).
struct MailboxNotice {
    enum class Kind {
        messageUnresolved, // the account or folder of the message to open is not known any more
        downloadFailed,    // the whole message could not be downloaded (failure)
        actionFailed,      // an action on the message failed on the server (failure)
        olderPagesFailed,  // older messages could not be loaded
    };

    Kind kind = Kind::actionFailed;
    std::exception_ptr failure;

    static MailboxNotice of(Kind kind, std::exception_ptr failure = nullptr)
    {
        return {kind, std::move(failure)};
    }
};

Q_DECLARE_METATYPE(MailboxNotice)
