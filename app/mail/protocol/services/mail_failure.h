#pragma once

#include "mail/protocol/services/mail_error.h"

#include <exception>
#include <string>

// An error raised by the blocking mail protocol code on a worker thread: it carries the failure as a value,
// which the services hand on to the UI thread in their own exception.
class MailFailure : public std::exception {
public:
    explicit MailFailure(MailError error);

    static MailFailure of(MailError::Kind kind, const QString &detail = {})
    {
        return MailFailure(MailError::of(kind, detail));
    }

    const MailError &error() const { return m_error; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    MailError m_error;
    std::string m_what;
};
