/*
 * Does the blocking IMAP work behind each user action. Each public operation builds its own
 * ImapConnection from m_settings, connects under a timed step, selects a folder, fetches or
 * changes messages, then disconnects. A MailFailure or a stray MailDeadlineExpired leaves as a
 * MailFailure that names the user's action. toItems turns fetched messages into items and
 * sortedNewestFirst orders listings. Sync first asks ImapSyncPlanner for a plan and hands that
 * plan on before any messages. It then reloads page one, or streams UID chunks while the previous
 * chunk is converted on another thread.
 */
#include "mail/protocol/services/imap_mail_operations.h"

#include "mail/protocol/message/mail_item_builder.h"
#include "mail/protocol/services/imap_connection.h"
#include "mail/protocol/services/imap_folder_discovery.h"
#include "mail/protocol/services/imap_sync_planner.h"
#include "mail/protocol/services/mail_failure.h"

#include <QMap>

#include <algorithm>
#include <future>

namespace {

MailFailure messageGone()
{
    return MailFailure::of(MailError::Kind::messageGone);
}

MailFailure noValidId()
{
    return MailFailure::of(MailError::Kind::noMessageId);
}

// Runs a named step; its expiry fails the operation with the step's time-out.
template <typename F> auto timedStep(ImapConnection &connection, const QString &step, int seconds, F &&fn)
{
    // The connection's deadlines, the limit and the work go to runWithinLimit, and the last lambda
    // builds the time-out failure naming the step. For example, step "search" with 30 seconds
    // fails as stepTimeout("search", 30).
    return runWithinLimit(connection.deadlines(), seconds, std::forward<F>(fn),
                          [&] { return MailFailure(MailError::stepTimeout(step, seconds)); });
}

// The failure as one of `action`, unless it is one of the service's own or a step's time-out.
MailFailure wrapped(const MailFailure &failure, MailError::Action action)
{
    const MailError &error = failure.error();
    // The service's own errors and step time-outs keep their existing error. For example, a
    // stepTimeout on "select" stays a stepTimeout instead of becoming a failure of `action`.
    if (error.isOwn() || error.kind == MailError::Kind::stepTimeout)
        return failure;
    return MailFailure(error.during(action));
}

// The failure as one of `action` (on `folder`).
MailFailure during(const MailFailure &failure, MailError::Action action, const QString &folder = {})
{
    return MailFailure(failure.error().during(action, folder));
}

MailFailure strayExpiry()
{
    // The failure an operation throws when a MailDeadlineExpired reaches its own catch block.
    return MailFailure::of(MailError::Kind::timeout, QStringLiteral("the server did not answer in time"));
}

QDateTime sortTime(const MailMessageItem &item)
{
    // Undated items get the epoch, so in newest-first order they land after every message dated
    // later than 1970.
    static const QDateTime epoch = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    return item.receivedAt().value_or(epoch);
}

} // namespace

QList<MailMessageItem> ImapMailOperations::toItems(const QList<ImapFetchedMessage> &fetched)
{
    QList<MailMessageItem> items;
    items.reserve(fetched.size());
    for (const ImapFetchedMessage &message : fetched) {
        // Uses the raw message if fetched, else the parsed envelope, else an envelope built from
        // the bare fetch data. Each fetched entry therefore yields exactly one item.
        if (message.raw)
            items << MailItemBuilder::fromRaw(*message.raw, message.fetch);
        else if (message.envelope)
            items << MailItemBuilder::fromEnvelope(*message.envelope);
        else
            items << MailItemBuilder::fromEnvelope(MailEnvelope{message.fetch});
    }
    return items;
}

QList<MailMessageItem> ImapMailOperations::sortedNewestFirst(QList<MailMessageItem> items)
{
    // A stable sort keeps items with equal times, including all undated ones, in fetch order.
    std::stable_sort(items.begin(), items.end(), [](const MailMessageItem &a, const MailMessageItem &b) {
        return sortTime(a) > sortTime(b);
    });
    return items;
}

QList<MailMessageItem> ImapMailOperations::toSortedItems(const QList<ImapFetchedMessage> &fetched)
{
    return sortedNewestFirst(toItems(fetched));
}

// Page 1 holds the highest sequence numbers. With exists = 75 and pageSize 30, page 1 gives [46,
// 75] and page 3 gives [1, 15] because first is clamped up from -14. Page 4 has last = -15 and is
// absent. The qint64 arithmetic keeps pageSize * page from overflowing int.
std::optional<std::pair<qint64, qint64>> ImapMailOperations::pageRange(int exists, int page)
{
    if (exists <= 0 || page < 1)
        return std::nullopt;
    const qint64 last = static_cast<qint64>(exists) - static_cast<qint64>(pageSize) * (page - 1);
    if (last < 1)
        return std::nullopt;
    const qint64 first =
        qMax<qint64>(1, static_cast<qint64>(exists) - static_cast<qint64>(pageSize) * page + 1);
    return std::make_pair(first, last);
}

void ImapMailOperations::_connect(ImapConnection &connection, const QString &step) const
{
    // Connecting counts against the connect limit, and its time-out is reported under the caller's
    // step name, such as "sync-connect".
    timedStep(connection, step, m_timeouts.connect, [&] { connection.connect(); });
}

QList<MailMessageItem> ImapMailOperations::_loadSelectedMailbox(ImapConnection &connection,
                                                                const Mailbox &selected, int page) const
{
    const auto range = pageRange(selected.messagesExists, page);
    // An empty folder or a page past the end gives an empty list without fetching anything.
    if (!range)
        return {};
    return toSortedItems(connection.fetchSequenceRange(range->first, range->second, ImapFetchForm::whole));
}

FolderPageResult ImapMailOperations::_loadSelectedFolder(ImapConnection &connection,
                                                         const MailFolderItem &folder, int page) const
{
    // A no-select folder cannot be SELECTed, so it is refused before any command is sent, with the
    // folder's name in the error.
    if (folder.isNoSelect()) {
        throw MailFailure(MailError::named(MailError::Kind::groupFolder, folder.name()));
    }
    // The page is cut from the EXISTS count of this fresh SELECT, not from the possibly stale
    // count in `folder`. The returned folder reflects the same SELECT.
    const Mailbox selected = connection.select(folder.mailbox());
    FolderPageResult result;
    result.messages = _loadSelectedMailbox(connection, selected, page);
    result.folder = MailFolderItem(selected);
    return result;
}

MailboxLoadResult ImapMailOperations::loadInitialMailbox() const
{
    ImapConnection connection(m_settings);
    try {
        _connect(connection, QStringLiteral("connect"));
        ImapFolderDiscovery discovery(connection, m_timeouts);
        QList<MailFolderItem> folders =
            timedStep(connection, QStringLiteral("list-folders"), m_timeouts.listFolders,
                      [&] { return discovery.discover(); });
        // Unseen counts are read per listed folder and then merged into the folder items.
        const QMap<QString, int> counts = discovery.readUnseenCounts(folders);
        folders = ImapFolderDiscovery::applyUnseenCounts(folders, counts);
        const std::optional<MailFolderItem> inbox = ImapFolderDiscovery::findInbox(folders);
        // Without an inbox there is nothing to open first, so loading the account fails with
        // noInbox.
        if (!inbox) {
            throw MailFailure::of(MailError::Kind::noInbox);
        }
        MailboxLoadResult result;
        Mailbox selected = inbox->mailbox();
        result.messages = timedStep(connection, QStringLiteral("load-inbox"), m_timeouts.loadInbox, [&] {
            // A no-select inbox goes to _loadSelectedFolder, which throws groupFolder for it.
            if (inbox->isNoSelect())
                return _loadSelectedFolder(connection, *inbox, 1).messages;
            // `selected` takes the SELECT response, so that response's counters, not those from
            // the listing, reach the result.
            selected = connection.select(inbox->mailbox());
            return _loadSelectedMailbox(connection, selected, 1);
        });
        folders = ImapFolderDiscovery::applyUnseenCounts(folders, counts);
        // The inbox carries the counters of its SELECT.
        selected.messagesUnseen = counts.value(inbox->path(), inbox->mailbox().messagesUnseen);
        // A count taken in the selected folder wins; without one, the per-folder count or the
        // listing's value stays.
        if (const auto unseen = discovery.countUnseenInSelected())
            selected.messagesUnseen = *unseen;
        const MailFolderItem chosen(selected);
        // The inbox entry in the list is replaced so that result.folders and result.inbox agree.
        for (MailFolderItem &folder : folders) {
            if (folder.path() == chosen.path())
                folder = chosen;
        }
        result.folders = folders;
        result.inbox = chosen;
        connection.disconnect();
        return result;
    } catch (const MailFailure &failure) {
        const MailError &error = failure.error();
        // Set-up failures are reported under the connect action. The service's own errors and step
        // time-outs pass unchanged, and anything else becomes a failure of loading the account.
        if (error.isSetUp())
            throw during(failure, MailError::Action::connect);
        if (error.isOwn() || error.kind == MailError::Kind::stepTimeout)
            throw;
        throw during(failure, MailError::Action::loadAccount);
    } catch (const MailDeadlineExpired &) {
        throw during(strayExpiry(), MailError::Action::loadAccount);
    }
}

QList<MailMessageItem> ImapMailOperations::loadFolderPage(const MailFolderItem &folder, int page) const
{
    return loadSelectedFolderPage(folder, page).messages;
}

FolderPageResult ImapMailOperations::loadSelectedFolderPage(const MailFolderItem &folder, int page) const
{
    const MailError::Action action = MailError::Action::loadFolder;
    ImapConnection connection(m_settings);
    try {
        _connect(connection, QStringLiteral("connect"));
        FolderPageResult result = _loadSelectedFolder(connection, folder, page);
        connection.disconnect();
        return result;
    } catch (const MailFailure &failure) {
        // Every failure, including own errors and step time-outs, is reworded as a loadFolder
        // failure on the folder's name.
        throw during(failure, action, folder.name());
    } catch (const MailDeadlineExpired &) {
        throw during(strayExpiry(), action, folder.name());
    }
}

QList<MailMessageItem> ImapMailOperations::loadSearch(const MailFolderItem &folder,
                                                      const QByteArray &flagKey) const
{
    const MailError::Action action = MailError::Action::loadMessages;
    // Failures of this search are reported without a folder name.
    const QString actionFolder;
    ImapConnection connection(m_settings);
    try {
        _connect(connection, QStringLiteral("connect"));
        // The SELECT result is not kept; the select only makes the folder current for the UID
        // search.
        timedStep(connection, QStringLiteral("select"), m_timeouts.searchListSelect,
                  [&] { return connection.select(folder.mailbox()); });
        QList<qint64> uids = timedStep(connection, QStringLiteral("search"), m_timeouts.searchListSearch,
                                       [&] { return connection.uidSearchFlag(flagKey); });
        QList<MailMessageItem> items;
        // With no matches the fetch is skipped and an empty list is returned.
        if (!uids.isEmpty()) {
            // Only the highest searchListLimit UIDs are kept after an ascending sort. For example,
            // 400 matches keep the 250th to 400th smallest.
            std::sort(uids.begin(), uids.end());
            if (uids.size() > searchListLimit)
                uids = uids.mid(uids.size() - searchListLimit);
            items =
                toSortedItems(timedStep(connection, QStringLiteral("fetch"), m_timeouts.searchListFetch,
                                        [&] { return connection.fetchUids(uids, ImapFetchForm::whole); }));
        }
        connection.disconnect();
        return items;
    } catch (const MailFailure &failure) {
        throw during(failure, action, actionFolder);
    } catch (const MailDeadlineExpired &) {
        throw during(strayExpiry(), action, actionFolder);
    }
}

FolderSyncResult ImapMailOperations::syncFolder(const MailFolderItem &folder, qint64 lastUid,
                                                std::optional<qint64> storedUidValidity) const
{
    std::optional<FolderSyncResult> result;
    QList<MailMessageItem> firstPage;
    QMap<qint64, MailMessageItem> byUid;
    syncFolderInChunks(folder, lastUid, storedUidValidity, [&](FolderSyncResult piece) {
        // The first piece is the plan with no messages, and it becomes the result.
        if (!result) {
            result = std::move(piece);
        } else if (result->rebuilt) {
            firstPage << piece.messages;
        } else {
            // Items are keyed by UID, so a UID that arrives twice appears once with the later
            // copy. Items without a UID are dropped.
            for (MailMessageItem &item : piece.messages) {
                if (const std::optional<qint64> uid = item.message().uid)
                    byUid.insert(*uid, std::move(item));
            }
        }
        // Returning true lets the sync run to its end.
        return true;
    });
    // value_or only matters if no piece was delivered at all.
    FolderSyncResult whole = std::move(result).value_or(FolderSyncResult{});
    // byUid.values() comes out in ascending UID order and is then re-sorted newest first by date.
    whole.messages = whole.rebuilt ? firstPage : sortedNewestFirst(byUid.values());
    return whole;
}

void ImapMailOperations::syncFolderInChunks(const MailFolderItem &folder, qint64 lastUid,
                                            std::optional<qint64> storedUidValidity,
                                            const std::function<bool(FolderSyncResult)> &deliver) const
{
    const MailError::Action action = MailError::Action::sync;
    const QString actionFolder = folder.name();
    ImapConnection connection(m_settings);
    try {
        _connect(connection, QStringLiteral("sync-connect"));
        // The step name carries the folder path, for example "sync-select-INBOX".
        Mailbox selected =
            timedStep(connection, QStringLiteral("sync-select-") + folder.path(), m_timeouts.syncSelect,
                      [&] { return connection.select(folder.mailbox()); });
        ImapFolderDiscovery discovery(connection, m_timeouts);
        // The unseen count is taken in the selected folder; if none is returned, the count already
        // on `folder` is used.
        selected.messagesUnseen = discovery.countUnseenInSelected().value_or(folder.mailbox().messagesUnseen);
        if (!connection.isConnected()) {
            // The count ran out of time: go on with a fresh connection and the folder selected again.
            connection.recover(m_timeouts.connect);
            timedStep(connection, QStringLiteral("sync-select-") + folder.path(), m_timeouts.syncSelect,
                      [&] { return connection.select(folder.mailbox()); });
        }

        FolderSyncResult plan;
        plan.folder = MailFolderItem(selected);
        plan.uidValidity = selected.uidValidity;
        plan.uidNext = selected.uidNext;
        plan.highestModSequence = selected.highestModSequence;
        // The plan compares the server's uidNext and uidValidity with the caller's lastUid and
        // stored validity.
        const ImapSyncPlan steps =
            ImapSyncPlanner::create(selected.uidNext, selected.uidValidity, lastUid, storedUidValidity);
        plan.rebuilt = steps.rebuild;
        // Window bounds are reported only for an incremental sync, never for a rebuild.
        if (steps.refreshWindow && !steps.rebuild) {
            plan.windowStart = steps.refreshWindow->firstUid;
            plan.windowEnd = steps.refreshWindow->lastUid;
        }
        // Every piece carries the plan; the first one nothing else.
        auto piece = [&plan](QList<MailMessageItem> messages) {
            FolderSyncResult next = plan;
            next.messages = std::move(messages);
            return next;
        };
        // The caller sees the plan before any fetch; returning false here ends the sync with only
        // the plan delivered.
        if (!deliver(piece({}))) {
            connection.disconnect();
            return;
        }

        if (steps.rebuild) {
            // A rebuild loads page one by sequence numbers under the rebuild limit. The connection
            // closes before that page is delivered, and that delivery's return value is ignored.
            QList<MailMessageItem> firstPage =
                timedStep(connection, QStringLiteral("sync-rebuild-") + folder.path(), m_timeouts.rebuild,
                          [&] { return _loadSelectedMailbox(connection, selected, 1); });
            connection.disconnect();
            deliver(piece(std::move(firstPage)));
            return;
        }

        // A chunk of UIDs at a time, each handed on as soon as it is read, so that memory stays bounded by
        // the chunk size whatever the range. A chunk is turned into items on a thread of its own while the
        // next one is fetched.
        std::future<QList<MailMessageItem>> converting;
        // This waits for the pending conversion, if any, and delivers it; with nothing pending it
        // reports true. get() invalidates the future, so each chunk is delivered once.
        auto handOver = [&] { return !converting.valid() || deliver(piece(converting.get())); };
        auto fetchRange = [&](const std::optional<ImapUidRange> &range) {
            // A missing or malformed range, with first below 1 or last before first, fetches
            // nothing and lets the sync go on.
            if (!range || range->firstUid < 1 || range->lastUid < range->firstUid)
                return true;
            // For example, range 1001..2200 with uidChunk 500 is fetched as [1001, 1500], [1501,
            // 2000] and [2001, 2200].
            for (qint64 first = range->firstUid; first <= range->lastUid; first += uidChunk) {
                const qint64 last = qMin(range->lastUid, first + uidChunk - 1);
                QList<ImapFetchedMessage> fetched;
                try {
                    // Only headers are fetched for sync chunks.
                    fetched = connection.fetchUidRange(first, last, ImapFetchForm::headers);
                } catch (...) {
                    // What was fetched before the failure still goes on.
                    handOver();
                    throw;
                }
                // Entries without a UID are dropped, and a chunk left empty, as in a UID gap,
                // produces no piece.
                fetched.removeIf([](const ImapFetchedMessage &message) { return !message.fetch.uid; });
                if (fetched.isEmpty())
                    continue;
                // The previous chunk is delivered before this one starts converting. So at most
                // one chunk is converting, pieces follow fetch order, and a false from deliver
                // stops all fetching.
                if (!handOver())
                    return false;
                // The chunk is moved into the task, and toItems is static, so the thread shares
                // nothing else with this loop.
                converting =
                    std::async(std::launch::async, [chunk = std::move(fetched)] { return toItems(chunk); });
            }
            return true;
        };
        // New messages are fetched first, then the refresh window. The last conversion is handed
        // over only when both finished without being stopped.
        if (fetchRange(steps.newRange) && fetchRange(steps.refreshWindow))
            handOver();
        connection.disconnect();
    } catch (const MailFailure &failure) {
        throw during(failure, action, actionFolder);
    } catch (const MailDeadlineExpired &) {
        throw during(strayExpiry(), action, actionFolder);
    }
}

MailMessageItem ImapMailOperations::fetchFullMessage(const MailFolderItem &folder,
                                                     const MailMessageItem &item) const
{
    const MailError::Action action = MailError::Action::download;
    const QString actionFolder;
    const MimeMessage &message = item.message();
    ImapConnection connection(m_settings);
    try {
        _connect(connection, QStringLiteral("connect"));
        connection.select(folder.mailbox());
        // The UID is preferred; otherwise the sequence id is used, and the service only calls this
        // when one of the two is set.
        const QList<ImapFetchedMessage> fetched =
            message.uid ? connection.fetchUids({*message.uid}, ImapFetchForm::whole)
                        : connection.fetchSequenceRange(*message.sequenceId, *message.sequenceId,
                                                        ImapFetchForm::whole);
        connection.disconnect();
        // If the message is no longer on the server, the item is returned unchanged.
        if (fetched.isEmpty())
            return item;
        return toSortedItems({fetched.first()}).first();
    } catch (const MailFailure &failure) {
        throw during(failure, action, actionFolder);
    } catch (const MailDeadlineExpired &) {
        throw during(strayExpiry(), action, actionFolder);
    }
}

QList<MailSearchHit> ImapMailOperations::searchMail(const QList<MailFolderItem> &folders,
                                                    const ImapTextSearch &search) const
{
    ImapConnection connection(m_settings);
    QList<MailSearchHit> hits;
    try {
        _connect(connection, QStringLiteral("connect"));
        // At most searchFolderLimit folders are searched, in the given order. No-select folders
        // are skipped but still count toward the limit.
        for (const MailFolderItem &folder : folders.mid(0, searchFolderLimit)) {
            if (folder.isNoSelect())
                continue;
            try {
                timedStep(connection, QStringLiteral("search-select"), m_timeouts.serverSearchSelect,
                          [&] { return connection.select(folder.mailbox()); });
                QList<qint64> uids =
                    timedStep(connection, QStringLiteral("search"), m_timeouts.serverSearchSearch,
                              [&] { return connection.uidSearchText(search.text, search.utf8); });
                if (uids.isEmpty())
                    continue;
                // Only the highest searchMessageLimit UIDs per folder are kept, and only their
                // headers are fetched.
                std::sort(uids.begin(), uids.end());
                if (uids.size() > searchMessageLimit)
                    uids = uids.mid(uids.size() - searchMessageLimit);
                const QList<MailMessageItem> items = toSortedItems(
                    timedStep(connection, QStringLiteral("search-fetch"), m_timeouts.serverSearchFetch,
                              [&] { return connection.fetchUids(uids, ImapFetchForm::headers); }));
                for (const MailMessageItem &item : items)
                    hits << MailSearchHit{folder, item};
            } catch (const MailFailure &) {
                // One folder failing does not stop the search, unless the server is gone.
                if (!connection.recover(m_timeouts.connect))
                    break;
            }
        }
        connection.disconnect();
        return hits;
    } catch (const MailFailure &failure) {
        const MailError &error = failure.error();
        // Set-up failures, own errors and step time-outs pass unchanged; anything else becomes a
        // search failure.
        if (error.isSetUp() || error.isOwn() || error.kind == MailError::Kind::stepTimeout)
            throw;
        throw during(failure, MailError::Action::search);
    } catch (const MailDeadlineExpired &) {
        throw during(strayExpiry(), MailError::Action::search);
    }
}

template <typename F>
void ImapMailOperations::_withSelectedFolder(const MailFolderItem &folder, MailError::Action failedAction,
                                             F &&action) const
{
    ImapConnection connection(m_settings);
    try {
        _connect(connection, QStringLiteral("connect"));
        connection.select(folder.mailbox());
        action(connection);
        connection.disconnect();
    } catch (const MailFailure &failure) {
        // Unlike during(), wrapped() keeps own errors and step time-outs as they are.
        throw wrapped(failure, failedAction);
    } catch (const MailDeadlineExpired &) {
        throw during(strayExpiry(), failedAction);
    }
}

void ImapMailOperations::storeFlag(const MailFolderItem &folder, const MimeMessage &message,
                                   const QString &flag, bool add, bool verify,
                                   MailError::Action failedAction) const
{
    _withSelectedFolder(folder, failedAction, [&](ImapConnection &connection) {
        // A message with neither a UID nor a sequence id cannot be addressed.
        if (!message.uid && !message.sequenceId)
            throw noValidId();
        const bool byUid = message.uid.has_value();
        const qint64 id = byUid ? *message.uid : *message.sequenceId;
        // Without verify, the flag is stored on the given id directly, with no check that the
        // message still exists.
        if (!verify) {
            connection.storeFlag(id, byUid, flag, add);
            return;
        }
        const QList<ImapFetchedMessage> fetched =
            byUid ? connection.fetchUids({id}, ImapFetchForm::headers)
                  : connection.fetchSequenceRange(id, id, ImapFetchForm::headers);
        // The fetched entry must match the same kind of id that was asked for. If none does, the
        // message counts as gone.
        const auto found = std::find_if(fetched.cbegin(), fetched.cend(), [&](const ImapFetchedMessage &m) {
            return byUid ? m.fetch.uid == id : m.fetch.sequenceId == id;
        });
        if (found == fetched.cend())
            throw messageGone();
        // The flag is stored through the UID the server returned whenever there is one, even when
        // the lookup was by sequence number.
        if (found->fetch.uid)
            connection.storeFlag(*found->fetch.uid, true, flag, add);
        else
            connection.storeFlag(*found->fetch.sequenceId, false, flag, add);
    });
}

void ImapMailOperations::moveToFolder(const MailFolderItem &source, const MimeMessage &message,
                                      const QString &targetPath) const
{
    _withSelectedFolder(source, MailError::Action::move, [&](ImapConnection &connection) {
        // The UID is preferred over the sequence id.
        if (message.uid)
            connection.moveUid(*message.uid, targetPath);
        else if (message.sequenceId)
            connection.moveSequence(*message.sequenceId, targetPath);
        else
            throw noValidId();
    });
}

void ImapMailOperations::moveToRole(const MailFolderItem &source, const MimeMessage &message,
                                    MailboxFlag role) const
{
    _withSelectedFolder(source, MailError::Action::move, [&](ImapConnection &connection) {
        ImapFolderDiscovery discovery(connection, m_timeouts);
        // Folders are listed afresh on this connection to find the folder holding `role`.
        const QList<MailFolderItem> folders = discovery.discover();
        const std::optional<MailFolderItem> target = ImapFolderDiscovery::findRoleFolder(folders, role);
        // If no folder has the role, the move fails with noRoleFolder, naming the role.
        if (!target) {
            throw MailFailure(
                MailError::named(MailError::Kind::noRoleFolder, ImapFolderDiscovery::roleName(role)));
        }
        // Probing standard folders may have selected another folder: select the source again.
        connection.select(source.mailbox());
        if (message.uid)
            connection.moveUid(*message.uid, target->path());
        else if (message.sequenceId)
            connection.moveSequence(*message.sequenceId, target->path());
        else
            throw noValidId();
    });
}
