#pragma once

#include <QString>

#include <stdexcept>

// The provisioning API's one error: a message already in the current language, and the HTTP status.
class ApiException : public std::runtime_error {
public:
    ApiException(const QString &message, int statusCode)
        : std::runtime_error(message.toStdString()), m_message(message), m_statusCode(statusCode)
    {}
    QString message() const { return m_message; }
    int statusCode() const { return m_statusCode; }

private:
    QString m_message;
    int m_statusCode;
};
