#pragma once

#include "mail/protocol/services/mail_failure.h"

// The only error ImapMailService lets out: the failure as a value (MailErrorText turns it into words).
class ImapMailException : public MailFailure {
public:
    using MailFailure::MailFailure;
};
