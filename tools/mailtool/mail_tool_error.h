#pragma once

#include <QString>

#include <exception>
#include <string>

// A failure of the tool itself (unreadable account or message file, bad JSON). Exit code 2 marks a
// usage error: the command line does not name a known call with the right arguments.
class MailToolError : public std::exception {
public:
    enum class Kind { failure, usage };

    MailToolError(Kind kind, QString message)
        : m_kind(kind), m_message(std::move(message)), m_what(m_message.toStdString())
    {}
    static MailToolError failure(const QString &message) { return MailToolError(Kind::failure, message); }
    static MailToolError usage(const QString &message) { return MailToolError(Kind::usage, message); }

    Kind kind() const { return m_kind; }
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    Kind m_kind;
    QString m_message;
    std::string m_what;
};
