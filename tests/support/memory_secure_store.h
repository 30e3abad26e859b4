#pragma once

#include "foundation/secure_store.h"

#include <QHash>
#include <QSet>
#include <QString>

// An in-memory SecureStore for unit tests of pure logic. It can be told to fail reads or writes
// (all keys or chosen ones) and to "lose" data: answer nothing on reads while writes still succeed.
class MemorySecureStore : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    // Direct access for arranging and checking.
    QHash<QString, QString> values;
    bool contains(const QString &key) const { return values.contains(key); }
    QString value(const QString &key) const { return values.value(key); }

    bool failAllReads = false;
    bool failAllWrites = false;
    QSet<QString> failingReads;  // keys whose reads fail
    QSet<QString> failingWrites; // keys whose writes fail
    bool loseEverything = false; // reads answer none; writes are accepted and forgotten
    bool answerLater = false;    // every operation first returns to the event loop, like a real store

    int readCount = 0;
    int writeCount = 0;
    QStringList writtenKeys;
};
