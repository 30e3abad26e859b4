#pragma once

#include "mail/protocol/records/mail_folder_item.h"
#include "mail/protocol/records/mail_message_item.h"
#include "mail/protocol/records/mime_message.h"
#include "mail/protocol/services/imap_results.h"
#include "mail/protocol/services/imap_search_criteria.h"
#include "mail/protocol/services/imap_timeouts.h"
#include "mail/protocol/services/mail_error.h"
#include "mail/protocol/services/mail_socket_type.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

#include <optional>

class ImapConnection;

// The blocking bodies of the IMAP service's operations. Each opens its own connection, does its work and
// closes it, also on failure. Runs on a worker thread; every failure leaves as MailFailure, whose error
// names the action the user was doing where that is part of what is shown.
class ImapMailOperations {
public:
    static constexpr int pageSize = 30;
    static constexpr int searchListLimit = 150;
    static constexpr int uidChunk = 500;
    static constexpr int searchFolderLimit = 60;
    static constexpr int searchMessageLimit = 60;

    ImapMailOperations(MailServerSettings settings, ImapTimeouts timeouts)
        : m_settings(std::move(settings)), m_timeouts(timeouts)
    {}

    MailboxLoadResult loadInitialMailbox() const;
    QList<MailMessageItem> loadFolderPage(const MailFolderItem &folder, int page) const;
    FolderPageResult loadSelectedFolderPage(const MailFolderItem &folder, int page) const;
    QList<MailMessageItem> loadSearch(const MailFolderItem &folder, const QByteArray &flagKey) const;
    FolderSyncResult syncFolder(const MailFolderItem &folder, qint64 lastUid,
                                std::optional<qint64> storedUidValidity) const;
    // The same sync handed on in pieces: first the plan alone (no messages), then every fetched chunk of
    // up to uidChunk messages in fetch order (or, when the folder is rebuilt, its first page). `deliver`
    // returns false to end the sync early.
    void syncFolderInChunks(const MailFolderItem &folder, qint64 lastUid,
                            std::optional<qint64> storedUidValidity,
                            const std::function<bool(FolderSyncResult)> &deliver) const;
    MailMessageItem fetchFullMessage(const MailFolderItem &folder, const MailMessageItem &item) const;
    QList<MailSearchHit> searchMail(const QList<MailFolderItem> &folders, const ImapTextSearch &search) const;

    // Flag changes: through a fresh fetch of the message (verify = true) or straight on the given message.
    void storeFlag(const MailFolderItem &folder, const MimeMessage &message, const QString &flag, bool add,
                   bool verify, MailError::Action failedAction) const;
    void moveToFolder(const MailFolderItem &source, const MimeMessage &message,
                      const QString &targetPath) const;
    void moveToRole(const MailFolderItem &source, const MimeMessage &message, MailboxFlag role) const;

    // Page n of a folder of `exists` messages as sequence numbers [first, last]; absent when past the end.
    static std::optional<std::pair<qint64, qint64>> pageRange(int exists, int page);
    // Converted messages, newest first (a missing date counts as 1970-01-01).
    static QList<MailMessageItem> toSortedItems(const QList<struct ImapFetchedMessage> &fetched);
    // Converted messages in the order fetched.
    static QList<MailMessageItem> toItems(const QList<struct ImapFetchedMessage> &fetched);
    static QList<MailMessageItem> sortedNewestFirst(QList<MailMessageItem> items);

private:
    void _connect(ImapConnection &connection, const QString &step) const;
    FolderPageResult _loadSelectedFolder(ImapConnection &connection, const MailFolderItem &folder,
                                         int page) const;
    QList<MailMessageItem> _loadSelectedMailbox(ImapConnection &connection, const Mailbox &selected,
                                                int page) const;
    template <typename F>
    void _withSelectedFolder(const MailFolderItem &folder, MailError::Action failedAction, F &&action) const;

    MailServerSettings m_settings;
    ImapTimeouts m_timeouts;
};
