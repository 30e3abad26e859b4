#pragma once

#include <QString>

#include <stdexcept>

// The session store could not keep its state reliably (an account write that did not verify).
// The message is already in the current language.
class SessionStoreStateError : public std::runtime_error {
public:
    explicit SessionStoreStateError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};
