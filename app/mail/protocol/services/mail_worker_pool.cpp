#include "mail/protocol/services/mail_worker_pool.h"

QThreadPool *mailWorkerPool()
{
    static QThreadPool *pool = [] {
        auto *created = new QThreadPool(); // lives until the process ends; workers may still be finishing
        created->setMaxThreadCount(8);
        created->setExpiryTimeout(30000);
        return created;
    }();
    return pool;
}
