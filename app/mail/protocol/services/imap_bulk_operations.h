#pragma once

#include "mail/protocol/records/mail_folder_item.h"
#include "mail/protocol/services/imap_bulk_result.h"
#include "mail/protocol/services/imap_timeouts.h"
#include "mail/protocol/services/mail_socket_type.h"

#include <QList>
#include <QString>

#include <functional>

class ImapConnection;

// The blocking bodies of the changes of many messages of one folder: one connection, the folder selected
// once, then per chunk of up to `chunk` UIDs one UID SEARCH (which of them are still there) and one UID
// STORE or UID MOVE for those. Never one command or connection per message. Runs on a worker thread; a
// failure does not throw but ends the run and is reported in the result with the UIDs it left undone.
class ImapBulkOperations {
public:
    static constexpr int chunk = 500;

    ImapBulkOperations(MailServerSettings settings, ImapTimeouts timeouts)
        : m_settings(std::move(settings)), m_timeouts(timeouts)
    {}

    ImapBulkResult storeFlags(const MailFolderItem &folder, const QList<qint64> &uids, const QString &flag,
                              bool add, MailError::Action action) const;
    ImapBulkResult move(const MailFolderItem &folder, const QList<qint64> &uids,
                        const QString &targetPath) const;
    // To the account's folder of this role (archive, junk, trash), found by folder discovery; without one
    // every UID fails with noRoleFolder.
    ImapBulkResult moveToRole(const MailFolderItem &folder, const QList<qint64> &uids,
                              MailboxFlag role) const;

private:
    using ChunkCommand = std::function<void(ImapConnection &, const QList<qint64> &)>;
    using Prepare = std::function<void(ImapConnection &)>;
    ImapBulkResult _run(const MailFolderItem &folder, QList<qint64> uids, MailError::Action action,
                        const Prepare &prepare, const ChunkCommand &command) const;

    MailServerSettings m_settings;
    ImapTimeouts m_timeouts;
};
