#pragma once

#include "mail/protocol/services/imap_mail_service.h"
#include "mail/protocol/services/mail_engine_contract.h"

// The mail engine over the IMAP service: whole-message fetches go straight to the service.
class NativeMailEngine : public MailEngineContract {
public:
    explicit NativeMailEngine(ImapMailService &imap) : m_imap(imap) {}

    ImapMailService &imapService() { return m_imap; }
    QCoro::Task<MailMessageItem> fetchFullMessage(StoredAccount account, MailFolderItem folder,
                                                  MailMessageItem item) override;

private:
    ImapMailService &m_imap;
};
