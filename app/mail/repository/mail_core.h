#pragma once

#include "mail/store/sqlite/sqlite_mail_local_store.h"
#include "mail/repository/default_mail_repository.h"

#include <QCoroTask>

#include <memory>

// The offline mail core of one mailbox screen: the local store and the repository over it. Disposing it
// (destroying) closes the store; the engine must outlive it.
class MailCore {
public:
    // Opens the store under dataDir, then builds the repository over the engine and the store.
    static QCoro::Task<std::unique_ptr<MailCore>> create(NativeMailEngine &engine, QString dataDir);

    SqliteMailLocalStore &localStore() { return *m_localStore; }
    DefaultMailRepository &repository() { return *m_repository; }

private:
    MailCore(std::unique_ptr<SqliteMailLocalStore> store, NativeMailEngine &engine);

    std::unique_ptr<SqliteMailLocalStore> m_localStore;
    std::unique_ptr<DefaultMailRepository> m_repository;
};
