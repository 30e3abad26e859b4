#pragma once

#include "foundation/account/stored_account.h"
#include "mail/protocol/records/mail_folder_item.h"
#include "mail/protocol/records/mail_message_item.h"

#include <QDateTime>
#include <QList>

// What one account's background refresh produced: its folders, its inbox and the first inbox page.
struct BackgroundSyncResult {
    StoredAccount account;
    QList<MailFolderItem> folders;
    MailFolderItem inbox;
    QList<MailMessageItem> messages;
    QDateTime syncedAt; // local time at the end of the refresh

    bool operator==(const BackgroundSyncResult &) const = default;
};
