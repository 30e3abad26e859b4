/*
 * Fulfils the engine contract by awaiting the IMAP service's whole-message fetch and returning its
 * result unchanged.
 */
#include "mail/protocol/services/native_mail_engine.h"

QCoro::Task<MailMessageItem> NativeMailEngine::fetchFullMessage(StoredAccount account, MailFolderItem folder,
                                                                MailMessageItem item)
{
    MailMessageItem full =
        co_await m_imap.fetchFullMessage(std::move(account), std::move(folder), std::move(item));
    co_return full;
}
