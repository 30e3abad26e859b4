#include "mail/repository/mail_core.h"

MailCore::MailCore(std::unique_ptr<SqliteMailLocalStore> store, NativeMailEngine &engine)
    : m_localStore(std::move(store)),
      m_repository(std::make_unique<DefaultMailRepository>(engine, *m_localStore))
{}

QCoro::Task<std::unique_ptr<MailCore>> MailCore::create(NativeMailEngine &engine, QString dataDir)
{
    std::unique_ptr<SqliteMailLocalStore> store = createMailLocalStore(dataDir);
    co_await store->initialize();
    std::unique_ptr<MailCore> core(new MailCore(std::move(store), engine));
    co_return core;
}
