#pragma once

#include "mail/protocol/records/mail_folder_item.h"

#include <QList>
#include <QString>

#include <optional>

// What the page title of the mailbox screen is made from: the view flags and the selection.
struct PageTitleState {
    bool unifiedView = true;
    bool unreadView = false;
    bool flaggedView = false;
    bool pinnedView = false;
    bool snoozedView = false;
    std::optional<QString> unreadViewAccount;
    std::optional<QString> selectedAccount; // its address
    std::optional<MailFolderItem> selectedFolder;
    QList<MailFolderItem> accountFolders; // the selected account's folders

    // The first rule that holds: Snoozed, Pinned, Flagged, Unread (with " – " and the address when limited
    // to one account), All Inboxes, the account's address (or "Inbox") without a folder, else the folder's
    // label among the account's folders, falling back to its display name.
    QString title() const;

    // The label of one folder as the sidebar and the title show it.
    static QString folderLabel(const MailFolderItem &folder, const QList<MailFolderItem> &accountFolders);
};
