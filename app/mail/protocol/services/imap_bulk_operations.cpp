/*
 * Runs one change over many UIDs of one folder on a single IMAP connection. _run sorts and
 * deduplicates the UIDs, connects within the connect limit and lets an optional prepare step use
 * the connection. It then selects the folder and walks the UIDs in chunks: a UID SEARCH tells
 * which are still present, the chunk command acts on those, and each UID of the chunk is counted
 * as done or gone. storeFlags, move and moveToRole differ only in their command, and moveToRole
 * adds a prepare step that finds the target folder. MailFailure and MailDeadlineExpired are caught
 * and become the result's error.
 */
#include "mail/protocol/services/imap_bulk_operations.h"

#include "mail/protocol/services/imap_connection.h"
#include "mail/protocol/services/imap_folder_discovery.h"
#include "mail/protocol/services/mail_deadlines.h"
#include "mail/protocol/services/mail_failure.h"

#include <QSet>

#include <algorithm>

namespace {

// Errors for which isOwn() holds, and step timeouts, pass through unchanged; any other error is
// tagged with the action and the folder it happened during.
MailError actionError(const MailError &error, MailError::Action action, const QString &folder)
{
    if (error.isOwn() || error.kind == MailError::Kind::stepTimeout)
        return error;
    return error.during(action, folder);
}

} // namespace

ImapBulkResult ImapBulkOperations::_run(const MailFolderItem &folder, QList<qint64> uids,
                                        MailError::Action action, const Prepare &prepare,
                                        const ChunkCommand &command) const
{
    std::sort(uids.begin(), uids.end());
    // Duplicates are dropped so that no UID is counted twice; for example, {7, 3, 7} becomes {3,
    // 7}.
    uids.erase(std::unique(uids.begin(), uids.end()), uids.end());
    ImapBulkResult result;
    if (uids.isEmpty())
        return result;
    ImapConnection connection(m_settings);
    qsizetype next = 0; // the first UID of the chunk under way
    try {
        runWithinLimit(
            connection.deadlines(), m_timeouts.connect, [&] { connection.connect(); },
            [&] {
                return MailFailure(MailError::stepTimeout(QStringLiteral("connect"), m_timeouts.connect));
            });
        if (prepare)
            prepare(connection);
        connection.select(folder.mailbox());
        while (next < uids.size()) {
            // mid() stops at the end of the list, so 1203 UIDs run as chunks of 500, 500 and 203.
            const QList<qint64> part = uids.mid(next, chunk);
            const QList<qint64> present = connection.uidSearchPresent(part);
            const QSet<qint64> there(present.cbegin(), present.cend());
            command(connection, present);
            for (qint64 uid : part)
                (there.contains(uid) ? result.done : result.gone) << uid;
            // next moves on only after the chunk's command has returned, so after a throw it still
            // points at the start of that chunk, and the whole chunk and every later UID go into
            // failed.
            next += part.size();
        }
        connection.disconnect();
    } catch (const MailFailure &failure) {
        result.error = actionError(failure.error(), action, folder.path());
        result.failed = uids.mid(next);
    } catch (const MailDeadlineExpired &) {
        result.error =
            MailError::of(MailError::Kind::timeout, QStringLiteral("the server did not answer in time"))
                .during(action, folder.path());
        result.failed = uids.mid(next);
    }
    return result;
}

ImapBulkResult ImapBulkOperations::storeFlags(const MailFolderItem &folder, const QList<qint64> &uids,
                                              const QString &flag, bool add, MailError::Action action) const
{
    return _run(folder, uids, action, {}, [&](ImapConnection &connection, const QList<qint64> &present) {
        connection.storeFlagUids(present, flag, add);
    });
}

ImapBulkResult ImapBulkOperations::move(const MailFolderItem &folder, const QList<qint64> &uids,
                                        const QString &targetPath) const
{
    return _run(folder, uids, MailError::Action::move, {},
                [&](ImapConnection &connection, const QList<qint64> &present) {
                    connection.moveUids(present, targetPath);
                });
}

ImapBulkResult ImapBulkOperations::moveToRole(const MailFolderItem &folder, const QList<qint64> &uids,
                                              MailboxFlag role) const
{
    QString targetPath;
    // Runs as the prepare step, after connect and before select, so discovery uses the same
    // connection. A missing role folder throws, and _run's catch then reports every UID as failed.
    auto findTarget = [&](ImapConnection &connection) {
        ImapFolderDiscovery discovery(connection, m_timeouts);
        const std::optional<MailFolderItem> target =
            ImapFolderDiscovery::findRoleFolder(discovery.discover(), role);
        if (!target) {
            throw MailFailure(
                MailError::named(MailError::Kind::noRoleFolder, ImapFolderDiscovery::roleName(role)));
        }
        targetPath = target->path();
    };
    return _run(folder, uids, MailError::Action::move, findTarget,
                [&](ImapConnection &connection, const QList<qint64> &present) {
                    connection.moveUids(present, targetPath);
                });
}
