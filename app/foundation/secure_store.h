#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>
#include <stdexcept>

// An error of the platform's secure key-value store (no keyring, access denied, ...).
class SecureStoreError : public std::runtime_error {
public:
    explicit SecureStoreError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// The platform's secure key-value store, encrypted per user: text values by key.
// Every operation may throw SecureStoreError.
class SecureStore {
public:
    virtual ~SecureStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0; // none when the key is absent
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0; // absent keys are fine
};
