/*
 * Runs one QtKeychain job for each read, write or remove under a fixed service name, awaits its
 * finished signal and turns the job's error into a result or a SecureStoreError. A process-wide
 * counter tracks the jobs whose owning coroutine is still in scope.
 */
#include "foundation/keychain_secure_store.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

namespace {

int g_jobsUnderWay = 0;

// A job owned by the awaiting coroutine: deleted (later) when the coroutine leaves its scope, so it is
// alive for reading the result however the finished signal is delivered.
template <typename Job> struct OwnedJob {
    OwnedJob() : job(new Job(QString::fromLatin1(KeychainSecureStore::kServiceName)))
    {
        // Without auto-delete the job outlives its finished signal, so the coroutine can still
        // read its error and data.
        job->setAutoDelete(false);
        job->setInsecureFallback(false);
        ++g_jobsUnderWay;
    }
    OwnedJob(const OwnedJob &) = delete;
    OwnedJob &operator=(const OwnedJob &) = delete;
    ~OwnedJob()
    {
        // Decremented on every exit from the coroutine's scope, thrown errors included.
        --g_jobsUnderWay;
        job->deleteLater();
    }
    Job *operator->() const { return job; }
    Job *job;
};

SecureStoreError errorOf(const QKeychain::Job *job)
{
    // A job with no error text still gives a message, naming its numeric error code.
    return SecureStoreError(job->errorString().isEmpty()
                                ? QStringLiteral("secure store error %1").arg(job->error())
                                : job->errorString());
}

} // namespace

int KeychainSecureStore::jobsUnderWay()
{
    return g_jobsUnderWay;
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    const OwnedJob<QKeychain::ReadPasswordJob> job;
    job->setKey(key);
    job->start();
    co_await qCoro(job.job, &QKeychain::Job::finished);
    // A missing entry is an empty result, not a failure.
    if (job->error() == QKeychain::EntryNotFound) {
        co_return std::nullopt;
    }
    if (job->error() != QKeychain::NoError) {
        throw errorOf(job.job);
    }
    co_return job->textData();
}

QCoro::Task<void> KeychainSecureStore::write(QString key, QString value)
{
    const OwnedJob<QKeychain::WritePasswordJob> job;
    job->setKey(key);
    job->setTextData(value);
    job->start();
    co_await qCoro(job.job, &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError) {
        throw errorOf(job.job);
    }
}

QCoro::Task<void> KeychainSecureStore::remove(QString key)
{
    const OwnedJob<QKeychain::DeletePasswordJob> job;
    job->setKey(key);
    job->start();
    co_await qCoro(job.job, &QKeychain::Job::finished);
    // Removing an entry that is not there counts as done.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) {
        throw errorOf(job.job);
    }
}
