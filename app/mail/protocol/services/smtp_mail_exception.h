#pragma once

#include <QString>

#include <exception>
#include <string>

// The only error SmtpMailService lets out: one message, already in the user's language.
class SmtpMailException : public std::exception {
public:
    explicit SmtpMailException(QString message)
        : m_message(std::move(message)), m_what(m_message.toStdString())
    {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    std::string m_what;
};
