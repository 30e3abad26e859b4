/*
 * Opens and initialises the local store under the data directory before the core exists, so the
 * repository is only ever built over an opened store.
 */
#include "mail/repository/mail_core.h"

MailCore::MailCore(std::unique_ptr<SqliteMailLocalStore> store, ImapMailService &imap)
    : m_localStore(std::move(store)),
      m_repository(std::make_unique<DefaultMailRepository>(imap, *m_localStore))
{}

QCoro::Task<std::unique_ptr<MailCore>> MailCore::create(ImapMailService &imap, QString dataDir)
{
    std::unique_ptr<SqliteMailLocalStore> store = createMailLocalStore(dataDir);
    co_await store->initialize();
    std::unique_ptr<MailCore> core(new MailCore(std::move(store), imap));
    co_return core;
}
