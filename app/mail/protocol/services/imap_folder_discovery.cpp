/*
 * Discovers, orders and counts the folders of an IMAP account over one ImapConnection. discover
 * lists mailboxes under a time limit, drops duplicate paths, selects INBOX when it was not listed
 * and probes the usual names for standard roles that no listed folder plays. Then it sorts by role
 * weight and name. Later calls read unseen counts under a time budget and merge them by path.
 * Failures during selects or STATUS calls go to recover on the connection; the outcome decides
 * whether work goes on.
 */
#include "mail/protocol/services/imap_folder_discovery.h"

#include "mail/protocol/services/imap_connection.h"
#include "mail/protocol/services/mail_failure.h"

#include <QElapsedTimer>
#include <QSet>

#include <algorithm>

namespace {

// Role test used by probing and findRoleFolder. The inbox role is also met by a folder whose
// normalized path is "inbox", even without the inbox flag.
bool playsRole(const MailFolderItem &folder, MailboxFlag role)
{
    switch (role) {
    case MailboxFlag::sent:
        return folder.isSent();
    case MailboxFlag::drafts:
        return folder.isDrafts();
    case MailboxFlag::trash:
        return folder.isTrash();
    case MailboxFlag::junk:
        return folder.isJunk();
    case MailboxFlag::archive:
        return folder.isArchive();
    case MailboxFlag::inbox:
        return folder.mailbox().hasFlag(MailboxFlag::inbox) ||
               folder._normalizedPath() == QLatin1String("inbox");
    default:
        return folder.mailbox().hasFlag(role);
    }
}

} // namespace

// Candidate paths per role, tried in list order. Probing stops at the first one that selects or is
// already listed.
const QList<ImapFolderDiscovery::Probe> &ImapFolderDiscovery::_probes()
{
    static const QList<Probe> probes = {
        {MailboxFlag::sent,
         {QStringLiteral("Sent"), QStringLiteral("INBOX.Sent"), QStringLiteral("INBOX/Sent"),
          QStringLiteral("Sent Items"), QStringLiteral("Sent Messages")}},
        {MailboxFlag::drafts,
         {QStringLiteral("Drafts"), QStringLiteral("INBOX.Drafts"), QStringLiteral("INBOX/Drafts"),
          QStringLiteral("Draft")}},
        {MailboxFlag::trash,
         {QStringLiteral("Trash"), QStringLiteral("INBOX.Trash"), QStringLiteral("INBOX/Trash"),
          QStringLiteral("Deleted Items"), QStringLiteral("Deleted Messages")}},
        {MailboxFlag::junk,
         {QStringLiteral("Junk"), QStringLiteral("Spam"), QStringLiteral("INBOX.Junk"),
          QStringLiteral("INBOX.Spam"), QStringLiteral("INBOX/Junk"), QStringLiteral("INBOX/Spam")}},
        {MailboxFlag::archive,
         {QStringLiteral("Archive"), QStringLiteral("Archives"), QStringLiteral("INBOX.Archive"),
          QStringLiteral("INBOX/Archive")}},
    };
    return probes;
}

QList<MailFolderItem> ImapFolderDiscovery::discover()
{
    // A LIST failure or timeout is not caught here, so discover fails as a whole.
    const QList<Mailbox> listed = runWithinLimit(
        m_connection.deadlines(), m_timeouts.listCommand, [&] { return m_connection.list(); },
        [] { return MailFailure::of(MailError::Kind::folderListUnanswered); });

    QList<Mailbox> kept;
    QSet<QString> keys;
    for (const Mailbox &mailbox : listed) {
        // Key is the trimmed, lower-cased path. The first mailbox with a key wins, so "INBOX" then
        // "inbox" keeps only the first. Empty paths are dropped.
        const QString key = mailbox.path.trimmed().toLower();
        if (key.isEmpty() || keys.contains(key))
            continue;
        keys.insert(key);
        kept << mailbox;
    }

    // When no listed path is "inbox", INBOX is selected directly and the select result is kept. If
    // that fails, the connection is recovered and discovery goes on without it.
    if (!keys.contains(QStringLiteral("inbox"))) {
        try {
            Mailbox inbox;
            inbox.path = QStringLiteral("INBOX");
            inbox.name = QStringLiteral("INBOX");
            inbox.flags = MailboxFlag::inbox;
            kept << runWithinLimit(
                m_connection.deadlines(), m_timeouts.inboxSelect, [&] { return m_connection.select(inbox); },
                [] {
                    return MailFailure::of(MailError::Kind::timeout,
                                           QStringLiteral("SELECT INBOX timed out"));
                });
        } catch (const MailFailure &) {
            m_connection.recover(m_timeouts.connect);
        }
    }

    _probeStandardFolders(kept);

    QList<MailFolderItem> folders;
    for (const Mailbox &mailbox : kept)
        folders << MailFolderItem(mailbox);
    return sortFolders(folders);
}

// For each role no kept folder plays, tries the candidates in order and appends the first one that
// selects.
void ImapFolderDiscovery::_probeStandardFolders(QList<Mailbox> &kept)
{
    for (const Probe &probe : _probes()) {
        const bool present = std::any_of(kept.cbegin(), kept.cend(), [&](const Mailbox &mailbox) {
            return playsRole(MailFolderItem(mailbox), probe.role);
        });
        if (present)
            continue;
        for (const QString &candidate : probe.candidates) {
            const QString key = candidate.toLower();
            const bool known = std::any_of(kept.cbegin(), kept.cend(), [&](const Mailbox &mailbox) {
                return mailbox.path.trimmed().toLower() == key;
            });
            // A candidate path that is already kept ends the search for this role, even though
            // that folder did not pass the role test.
            if (known)
                break;
            try {
                Mailbox mailbox;
                mailbox.path = candidate;
                mailbox.name = candidate;
                kept << runWithinLimit(
                    m_connection.deadlines(), m_timeouts.probeSelect,
                    [&] { return m_connection.select(mailbox); },
                    [] {
                        return MailFailure::of(MailError::Kind::timeout, QStringLiteral("probe timed out"));
                    });
                break;
            } catch (const MailFailure &) {
                // A failed select moves on to the next candidate. If recover fails, probing stops
                // for all remaining roles.
                if (!m_connection.recover(m_timeouts.connect))
                    return;
            }
        }
    }
}

// Counts are keyed by path, and folders marked Noselect are skipped.
QMap<QString, int> ImapFolderDiscovery::readUnseenCounts(const QList<MailFolderItem> &folders)
{
    QList<MailFolderItem> selectable;
    for (const MailFolderItem &folder : folders) {
        if (!folder.isNoSelect())
            selectable << folder;
    }
    // The stable sort puts inboxes first and keeps the others in their given order; only the first
    // 40 are counted.
    std::stable_sort(
        selectable.begin(), selectable.end(),
        [](const MailFolderItem &a, const MailFolderItem &b) { return a.isInbox() && !b.isInbox(); });
    selectable = selectable.mid(0, 40);

    QMap<QString, int> counts;
    QElapsedTimer elapsed;
    elapsed.start();
    for (const MailFolderItem &folder : selectable) {
        // elapsed() is in milliseconds and the budget is in seconds. Once the budget is spent the
        // loop ends at the first non-inbox folder, and since inboxes come first, they are never
        // cut off by the budget.
        if (elapsed.elapsed() > m_timeouts.unseenBudget * 1000LL && !folder.isInbox())
            break;
        try {
            counts.insert(folder.path(), runWithinLimit(
                                             m_connection.deadlines(), m_timeouts.status,
                                             [&] { return m_connection.statusUnseen(folder.path()); },
                                             [] {
                                                 return MailFailure::of(MailError::Kind::timeout,
                                                                        QStringLiteral("STATUS timed out"));
                                             }));
        } catch (const MailFailure &) {
            // A failed folder gets no count. The loop goes on after a successful recover and stops
            // if recover fails.
            if (!m_connection.recover(m_timeouts.connect))
                break;
        }
    }
    return counts;
}

// The count is the number of UIDs returned, and any MailFailure gives nullopt instead.
std::optional<int> ImapFolderDiscovery::countUnseenInSelected()
{
    try {
        return static_cast<int>(runWithinLimit(
                                    m_connection.deadlines(), m_timeouts.countUnseen,
                                    [&] { return m_connection.uidSearchFlag("UNSEEN"); },
                                    [] {
                                        return MailFailure::of(MailError::Kind::timeout,
                                                               QStringLiteral("UID SEARCH timed out"));
                                    })
                                    .size());
    } catch (const MailFailure &) {
        return std::nullopt;
    }
}

// Folders with no entry in counts are returned unchanged, in the same order.
QList<MailFolderItem> ImapFolderDiscovery::applyUnseenCounts(const QList<MailFolderItem> &folders,
                                                             const QMap<QString, int> &counts)
{
    QList<MailFolderItem> out;
    for (const MailFolderItem &folder : folders) {
        const auto it = counts.constFind(folder.path());
        out << (it == counts.cend() ? folder : folder.withMessagesUnseen(*it));
    }
    return out;
}

// Lower weights sort first: inbox 0, flagged 1, sent 2, drafts 3, archive 4, junk 5, trash 12, all
// others 40. Example: "Trash" (12) sorts after "Junk" (5) and before "Projects" (40).
int ImapFolderDiscovery::sortWeight(const MailFolderItem &folder)
{
    if (folder.isInbox())
        return 0;
    if (folder.isFlagged())
        return 1;
    if (folder.isSent())
        return 2;
    if (folder.isDrafts())
        return 3;
    if (folder.isArchive())
        return 4;
    if (folder.isJunk())
        return 5;
    if (folder.isTrash())
        return 12;
    return 40;
}

// Equal weights are ordered by case-insensitive name. The stable sort keeps the input order of
// names that compare equal.
QList<MailFolderItem> ImapFolderDiscovery::sortFolders(QList<MailFolderItem> folders)
{
    std::stable_sort(folders.begin(), folders.end(), [](const MailFolderItem &a, const MailFolderItem &b) {
        const int wa = sortWeight(a);
        const int wb = sortWeight(b);
        if (wa != wb)
            return wa < wb;
        return a.name().toLower() < b.name().toLower();
    });
    return folders;
}

// The second pass means any selectable folder stands in for a missing inbox.
std::optional<MailFolderItem> ImapFolderDiscovery::findInbox(const QList<MailFolderItem> &folders)
{
    for (const MailFolderItem &folder : folders) {
        if (playsRole(folder, MailboxFlag::inbox) && !folder.isNoSelect())
            return folder;
    }
    for (const MailFolderItem &folder : folders) {
        if (!folder.isNoSelect())
            return folder;
    }
    return std::nullopt;
}

std::optional<MailFolderItem> ImapFolderDiscovery::findRoleFolder(const QList<MailFolderItem> &folders,
                                                                  MailboxFlag role)
{
    for (const MailFolderItem &folder : folders) {
        if (playsRole(folder, role) && !folder.isNoSelect())
            return folder;
    }
    return std::nullopt;
}

// Lower-case text for a role; roles not listed give "folder".
QString ImapFolderDiscovery::roleName(MailboxFlag role)
{
    switch (role) {
    case MailboxFlag::inbox:
        return QStringLiteral("inbox");
    case MailboxFlag::sent:
        return QStringLiteral("sent");
    case MailboxFlag::drafts:
        return QStringLiteral("drafts");
    case MailboxFlag::trash:
        return QStringLiteral("trash");
    case MailboxFlag::junk:
        return QStringLiteral("junk");
    case MailboxFlag::archive:
        return QStringLiteral("archive");
    case MailboxFlag::flagged:
        return QStringLiteral("flagged");
    case MailboxFlag::all:
        return QStringLiteral("all");
    case MailboxFlag::important:
        return QStringLiteral("important");
    default:
        return QStringLiteral("folder");
    }
}
