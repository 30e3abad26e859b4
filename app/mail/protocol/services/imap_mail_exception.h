#pragma once

#include "mail/protocol/services/mail_error.h"

#include <exception>
#include <string>

// The only error ImapMailService lets out: the failure as a value (MailErrorText turns it into words).
class ImapMailException : public std::exception {
public:
    explicit ImapMailException(MailError error)
        : m_error(std::move(error)), m_what(m_error.describe().toStdString())
    {}
    const MailError &error() const { return m_error; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    MailError m_error;
    std::string m_what;
};
