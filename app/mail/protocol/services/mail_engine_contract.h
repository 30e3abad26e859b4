#pragma once

#include "foundation/account/stored_account.h"
#include "mail/protocol/records/mail_folder_item.h"
#include "mail/protocol/records/mail_message_item.h"

#include <QCoroTask>

// What the mail repository asks of a mail engine beyond the IMAP service it is given: whole messages.
class MailEngineContract {
public:
    virtual ~MailEngineContract() = default;
    virtual QCoro::Task<MailMessageItem> fetchFullMessage(StoredAccount account, MailFolderItem folder,
                                                          MailMessageItem item) = 0;
};
