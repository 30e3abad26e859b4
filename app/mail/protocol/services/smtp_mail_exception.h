#pragma once

#include "mail/protocol/services/mail_failure.h"

// The only error SmtpMailService lets out: the failure as a value (MailErrorText turns it into words).
class SmtpMailException : public MailFailure {
public:
    using MailFailure::MailFailure;
};
