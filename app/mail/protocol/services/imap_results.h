#pragma once

#include "mail/protocol/records/mail_folder_item.h"
#include "mail/protocol/records/mail_message_item.h"

#include <QList>

#include <optional>

// What the first load of an account gives: sorted folders with unseen counts, the inbox and its first page.
struct MailboxLoadResult {
    QList<MailFolderItem> folders;
    MailFolderItem inbox;
    QList<MailMessageItem> messages;

    bool operator==(const MailboxLoadResult &) const = default;
};

// What an incremental folder sync gives.
struct FolderSyncResult {
    MailFolderItem folder;
    QList<MailMessageItem> messages; // newest first
    std::optional<qint64> uidValidity;
    std::optional<qint64> uidNext;
    std::optional<qint64> highestModSequence;
    bool rebuilt = false;
    std::optional<qint64> windowStart;
    std::optional<qint64> windowEnd;

    bool operator==(const FolderSyncResult &) const = default;
};

// One page of a folder with the folder as its SELECT described it (UIDVALIDITY, UIDNEXT, message count).
struct FolderPageResult {
    MailFolderItem folder;
    QList<MailMessageItem> messages; // newest first

    bool operator==(const FolderPageResult &) const = default;
};

// One server search hit: the folder it was found in and the message.
struct MailSearchHit {
    MailFolderItem folder;
    MailMessageItem message;

    bool operator==(const MailSearchHit &) const = default;
};
