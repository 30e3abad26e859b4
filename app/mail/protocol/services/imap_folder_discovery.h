#pragma once

#include "mail/protocol/records/mail_folder_item.h"
#include "mail/protocol/services/imap_timeouts.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

class ImapConnection;

// Folder discovery on an open connection: LIST, the fallback INBOX, probes for standard folders without
// special-use flags, sorting, unseen counts and the choice of inbox.
class ImapFolderDiscovery {
public:
    ImapFolderDiscovery(ImapConnection &connection, const ImapTimeouts &timeouts)
        : m_connection(connection), m_timeouts(timeouts)
    {}

    // LIST (with its own time limit), de-duplicated by lower-cased path, INBOX added when missing, standard
    // folders probed, sorted.
    QList<MailFolderItem> discover();
    // STATUS (UNSEEN) of up to 40 selectable folders, inboxes first, within the time budget.
    QMap<QString, int> readUnseenCounts(const QList<MailFolderItem> &folders);
    // UID SEARCH UNSEEN in the selected folder; absent on failure.
    std::optional<int> countUnseenInSelected();

    static QList<MailFolderItem> applyUnseenCounts(const QList<MailFolderItem> &folders,
                                                   const QMap<QString, int> &counts);
    static QList<MailFolderItem> sortFolders(QList<MailFolderItem> folders);
    static int sortWeight(const MailFolderItem &folder);
    // The first selectable inbox, else the first selectable folder; absent when there is none.
    static std::optional<MailFolderItem> findInbox(const QList<MailFolderItem> &folders);
    // The first selectable folder that plays the role (see moveToFlag).
    static std::optional<MailFolderItem> findRoleFolder(const QList<MailFolderItem> &folders,
                                                        MailboxFlag role);
    static QString roleName(MailboxFlag role);

    struct Probe {
        MailboxFlag role;
        QStringList candidates;
    };
    // The candidate paths per standard role, in probing order.
    static const QList<Probe> &_probes();

private:
    void _probeStandardFolders(QList<Mailbox> &kept);

    ImapConnection &m_connection;
    ImapTimeouts m_timeouts;
};
