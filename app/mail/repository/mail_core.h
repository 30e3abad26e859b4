#pragma once

#include "mail/repository/default_mail_repository.h"
#include "mail/store/sqlite/sqlite_mail_local_store.h"

#include <QCoroTask>

#include <memory>

// The offline mail core of the user's mail session: the local store and the repository over it.
// Destroying it closes the store; the IMAP service must outlive it.
class MailCore {
public:
    // Opens the store under dataDir, then builds the repository over the IMAP service and the store.
    static QCoro::Task<std::unique_ptr<MailCore>> create(ImapMailService &imap, QString dataDir);

    SqliteMailLocalStore &localStore() { return *m_localStore; }
    DefaultMailRepository &repository() { return *m_repository; }

private:
    MailCore(std::unique_ptr<SqliteMailLocalStore> store, ImapMailService &imap);

    std::unique_ptr<SqliteMailLocalStore> m_localStore;
    std::unique_ptr<DefaultMailRepository> m_repository;
};
