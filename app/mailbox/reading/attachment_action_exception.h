#pragma once

#include <QString>

#include <stdexcept>

// The one failure of an attachment action (resolve, open, save), with a text in the user's language.
class AttachmentActionException : public std::runtime_error {
public:
    explicit AttachmentActionException(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};
