#pragma once

#include "mail/protocol/services/mail_error.h"

#include <QString>

#include <exception>
#include <optional>

// The user-facing text of a failure in the current language: a mail or store failure's words chosen by
// MailErrorText, else the exception's own text.
QString errorTextOf(std::exception_ptr error);

// A failure's technical one-line description in English, for the log: the exception's own text.
QString errorLogTextOf(std::exception_ptr error);

// The mail failure an IMAP or SMTP failure carries, if it is one.
std::optional<MailError> mailErrorOf(std::exception_ptr error);
