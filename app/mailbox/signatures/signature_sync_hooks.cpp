#include "mailbox/signatures/signature_sync_hooks.h"

#include "foundation/uncaught_errors.h"
#include "mailbox/signatures/signature_sync.h"

void SignatureSyncHooks::configureSignatureSync()
{
    m_sync.configure();
    UncaughtErrors::runDetached(_pullAll(m_sync, m_pulling));
}

void SignatureSyncHooks::resumed()
{
    UncaughtErrors::runDetached(_pullAll(m_sync, m_pulling));
}

QCoro::Task<void> SignatureSyncHooks::_pullAll(SignatureSync &sync, std::shared_ptr<bool> pulling)
{
    if (*pulling)
        co_return;
    *pulling = true;
    co_await sync.pullAll();
    *pulling = false;
}
