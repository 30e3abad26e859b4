#pragma once

#include "mailbox/mailbox_notice.h"
#include "mailbox/views/mailbox_list_failure.h"

#include <QString>

// The user's words for the mailbox's own failures and notices, in the current language. The screen asks for
// them when it shows them, so a switch of language is followed at once.
class MailboxFailureText {
public:
    // The message list's failure: one line, or one line per failing account ("<address>: <failure>").
    static QString of(const MailboxListFailure &failure);
    static QString of(const MailboxNotice &notice);
};
