#pragma once

#include "foundation/secure_store.h"

#include <QString>

// A SecureStore kept in a folder, one file per key, each write replacing its file atomically: what a
// keyring looks like to a program that is killed in the middle of its work (every write that returned is
// kept, none is half done). Lets a test and a child process share the stored values.
class FileSecureStore : public SecureStore {
public:
    explicit FileSecureStore(QString folder) : m_folder(std::move(folder)) {}

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QString _path(const QString &key) const;

    QString m_folder;
};
