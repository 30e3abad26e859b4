#pragma once

#include "foundation/account/stored_account.h"
#include "mail/protocol/records/mail_folder_item.h"
#include "mailbox/mailbox_view.h"

#include <optional>

// Which view a load is for: the view, and the account and folder it is limited to.
struct ViewRequest {
    MailboxView view = MailboxView::allInboxes;
    // accountInbox and folder: the account shown; unread: the one account it is limited to (absent: all).
    std::optional<StoredAccount> account;
    // folder: the folder shown.
    std::optional<MailFolderItem> folder;

    static ViewRequest of(MailboxView view) { return ViewRequest{view, std::nullopt, std::nullopt}; }
    static ViewRequest accountInbox(StoredAccount account)
    {
        return ViewRequest{MailboxView::accountInbox, std::move(account), std::nullopt};
    }
    static ViewRequest folderOf(StoredAccount account, MailFolderItem folder)
    {
        return ViewRequest{MailboxView::folder, std::move(account), std::move(folder)};
    }
    static ViewRequest unread(std::optional<StoredAccount> only)
    {
        return ViewRequest{MailboxView::unread, std::move(only), std::nullopt};
    }
};
