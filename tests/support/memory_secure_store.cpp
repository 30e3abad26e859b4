/*
 * Keeps values in a hash and runs each operation through switches: an optional trip through the
 * event loop, then the set failures, then the lossy mode. Reads and writes are counted, and
 * written keys are recorded.
 */
#include "support/memory_secure_store.h"

#include <QCoroTimer>
#include <QTimer>

#include <chrono>

namespace {
// When enabled, awaits a 0 ms single-shot timer so the caller resumes from the event loop;
// otherwise it returns at once.
QCoro::Task<void> later(bool enabled)
{
    if (enabled) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(std::chrono::milliseconds(0));
        co_await timer;
    }
}
} // namespace

QCoro::Task<std::optional<QString>> MemorySecureStore::read(QString key)
{
    // Counted before any failure, so refused reads count too.
    ++readCount;
    co_await later(answerLater);
    if (failAllReads || failingReads.contains(key)) {
        throw SecureStoreError(QStringLiteral("read refused for ") + key);
    }
    if (loseEverything || !values.contains(key)) {
        co_return std::nullopt;
    }
    co_return values.value(key);
}

QCoro::Task<void> MemorySecureStore::write(QString key, QString value)
{
    ++writeCount;
    co_await later(answerLater);
    if (failAllWrites || failingWrites.contains(key)) {
        throw SecureStoreError(QStringLiteral("write refused for ") + key);
    }
    // Recorded even when loseEverything drops the value, but not when the write is refused.
    writtenKeys.append(key);
    if (!loseEverything) {
        values.insert(key, value);
    }
    co_return;
}

QCoro::Task<void> MemorySecureStore::remove(QString key)
{
    co_await later(answerLater);
    // Remove obeys the write-failure switches and is not counted.
    if (failAllWrites || failingWrites.contains(key)) {
        throw SecureStoreError(QStringLiteral("remove refused for ") + key);
    }
    values.remove(key);
    co_return;
}
