/*
 * Serves mailbox data cache-first: each public operation reads the local store, asks the IMAP
 * service when the cache falls short or a refresh is wanted, writes back what came in, and falls
 * back to cached rows when the network fails. Rows pass through MailCacheRows in both directions.
 * Every public operation takes a WorkInFlight token at its start and holds it until it returns. A
 * folder sync streams fetched chunks into batched merges, then records a sync state that the next
 * sync resumes from.
 */
#include "mail/repository/default_mail_repository.h"

#include "foundation/log.h"
#include "mail/protocol/services/folder_sync_chunks.h"
#include "mail/protocol/services/imap_mail_exception.h"
#include "mail/repository/mail_cache_rows.h"
#include "mail/repository/task_time_limit.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <exception>

namespace {

constexpr const char *logArea = "vontari.mail_repository";
// Rows merged into the cache per transaction. A sync gathers fetched chunks up to this size.
constexpr qsizetype deltaBatchSize = 2500;
// Fetched chunks the IMAP worker may have ready before the merge takes them.
constexpr qsizetype syncChunksAhead = 4;

// Picks the folder flagged as inbox, else the first whose normalized path is "inbox", else the
// first folder. The list must not be empty, and loadCachedInitialMailbox ensures this by returning
// early when there are no rows.
MailFolderItem inboxOf(const QList<MailFolderItem> &folders)
{
    for (const MailFolderItem &folder : folders) {
        if (folder.mailbox().hasFlag(MailboxFlag::inbox) ||
            folder._normalizedPath() == QStringLiteral("inbox"))
            return folder;
    }
    return folders.first();
}

// A technical description for the log.
QString errorText(const std::exception_ptr &error)
{
    // ImapMailException is tried before std::exception so that its own description is used.
    // Anything else gets a fixed text.
    try {
        std::rethrow_exception(error);
    } catch (const ImapMailException &e) {
        return e.error().describe();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

} // namespace

DefaultMailRepository::DefaultMailRepository(ImapMailService &imap, MailLocalStore &store,
                                             std::chrono::milliseconds firstLoadTimeLimit)
    : m_imap(imap), m_store(store), m_firstLoadLimit(firstLoadTimeLimit)
{}

QCoro::Task<std::optional<MailboxLoadResult>>
DefaultMailRepository::loadCachedInitialMailbox(StoredAccount account)
{
    // The token counts this call as work in flight until the coroutine finishes.
    const WorkInFlight::Token work = m_work.begin();
    const QString accountId = account.email;
    const QList<CachedMailFolder> rows = co_await m_store.readFolders(accountId);
    // No cached folders means nothing has been stored for this account, so there is nothing to
    // show offline.
    if (rows.isEmpty())
        co_return std::nullopt;
    MailboxLoadResult result;
    for (const CachedMailFolder &row : rows)
        result.folders << MailCacheRows::folderFromCache(row);
    result.inbox = inboxOf(result.folders);
    const qint64 offset = 0;
    // Only the first page of the inbox is read from the cache.
    result.messages = co_await loadCachedFolder(account, result.inbox, offset);
    std::optional<MailboxLoadResult> answer = result;
    co_return answer;
}

QCoro::Task<MailboxLoadResult> DefaultMailRepository::loadInitialMailbox(StoredAccount account)
{
    const WorkInFlight::Token work = m_work.begin();
    // The cache is read before the network is tried, so a fallback is ready if the load fails or
    // runs out of time.
    std::optional<MailboxLoadResult> cached = co_await loadCachedInitialMailbox(account);
    std::exception_ptr failure;
    try {
        auto onTimeout = [] {
            return ImapMailException(MailError::tookTooLong(MailError::Action::loadAccount));
        };
        QCoro::Task<MailboxLoadResult> load = m_imap.loadInitialMailbox(account);
        const std::chrono::milliseconds limit = m_firstLoadLimit;
        // The service load runs under the limit, and onTimeout supplies the took-too-long error
        // for the account load.
        MailboxLoadResult fresh = co_await TaskTimeLimit::run(std::move(load), limit, onTimeout);
        // A failure while caching the fresh mailbox is caught below as well, and the cached
        // mailbox is then returned instead of the fresh one.
        co_await _cacheMailbox(account, fresh);
        co_return fresh;
    } catch (...) {
        // The exception is kept and dealt with after the try block, where the choice between
        // rethrowing and the fallback is made.
        failure = std::current_exception();
    }
    // With no cache the caller gets the original failure.
    if (!cached)
        std::rethrow_exception(failure);
    logLine(logArea,
            QStringLiteral("first load failed, showing the cached mailbox: %1").arg(errorText(failure)));
    MailboxLoadResult fallback = *cached;
    co_return fallback;
}

QCoro::Task<QList<MailMessageItem>>
DefaultMailRepository::loadCachedFolder(StoredAccount account, MailFolderItem folder, qint64 offset)
{
    const WorkInFlight::Token work = m_work.begin();
    const QString accountId = account.email;
    const QString path = folder.path();
    // Reads at most pageSize rows after skipping offset rows.
    const qint64 limit = pageSize;
    const QList<CachedMailMessage> rows = co_await m_store.readMessages(accountId, path, limit, offset);
    QList<MailMessageItem> items;
    items.reserve(rows.size());
    for (const CachedMailMessage &row : rows)
        items << MailCacheRows::messageFromCache(row);
    co_return items;
}

QCoro::Task<MailMessagePage> DefaultMailRepository::loadFolderPage(StoredAccount account,
                                                                   MailFolderItem folder, int page)
{
    const WorkInFlight::Token work = m_work.begin();
    // Page numbers below 1 are treated as page 1, and page 3 starts at offset 2 × pageSize.
    const int number = std::max(page, 1);
    const qint64 offset = static_cast<qint64>(number - 1) * pageSize;
    QList<MailMessageItem> cached = co_await loadCachedFolder(account, folder, offset);
    // A full cached page is served without touching the network and reports that more pages
    // follow. A short or empty one means the cache may not cover this page yet.
    if (cached.size() == pageSize) {
        MailMessagePage full{cached, true};
        co_return full;
    }
    std::exception_ptr failure;
    try {
        QList<MailMessageItem> fresh = co_await m_imap.loadFolderPage(account, folder, number);
        // Fetched rows are merged into the cache, which keeps cached bodies and any cached fields
        // the fetch lacks.
        if (!fresh.isEmpty())
            co_await _saveDeltaMessages(account, folder, fresh);
        // A full fetched page means more may follow.
        const bool hasMore = fresh.size() >= pageSize;
        MailMessagePage answer{fresh, hasMore};
        co_return answer;
    } catch (...) {
        failure = std::current_exception();
    }
    // An empty cache has nothing to fall back on. Otherwise the short cached page is returned and
    // marked as the last one.
    if (cached.isEmpty())
        std::rethrow_exception(failure);
    logLine(logArea, QStringLiteral("page %1 of %2 from the cache: %3")
                         .arg(number)
                         .arg(folder.path(), errorText(failure)));
    MailMessagePage fallback{cached, false};
    co_return fallback;
}

QCoro::Task<QList<MailMessageItem>> DefaultMailRepository::_syncFolder(StoredAccount account,
                                                                       MailFolderItem folder)
{
    const WorkInFlight::Token work = m_work.begin();
    const QString accountId = account.email;
    const QString path = folder.path();
    const std::optional<MailSyncState> stored = co_await m_store.readSyncState(accountId, path);
    // A folder with no sync state gets a plain first page from the service. That page is stored as
    // it is, and a state is built from it.
    if (!stored) {
        const int firstPage = 1;
        const FolderPageResult page = co_await m_imap.loadSelectedFolderPage(account, folder, firstPage);
        const QList<CachedMailMessage> rows =
            MailCacheRows::toCachedMessages(accountId, folder, page.messages, QDateTime::currentDateTime());
        co_await m_store.saveMessages(rows);
        // The state takes UIDVALIDITY, UIDNEXT and the message count from the folder's SELECT.
        co_await _saveSyncState(account, page.folder, page.messages);
        QList<MailMessageItem> fresh = page.messages;
        co_return fresh;
    }

    const qint64 lastUid = stored->lastUid;
    // The stored lastUid and uidValidity are handed to the service, whose plan says through its
    // rebuilt flag whether the folder is to be refilled from nothing.
    const std::optional<qint64> uidValidity = stored->uidValidity;
    // The service hands the fetched messages over a chunk at a time while it goes on fetching. They are
    // merged into the cache a few chunks at a time (fewer, larger transactions write far less), one merge
    // running while the next batch is gathered, so neither side ever holds the whole range.
    auto chunks = std::make_shared<FolderSyncChunks>(syncChunksAhead);
    // The fetch is started here and awaited only after the chunk loop, so it keeps producing while
    // chunks are merged.
    QCoro::Task<void> fetching = m_imap.syncFolderInChunks(account, folder, lastUid, uidValidity, chunks);
    std::optional<FolderSyncResult> plan;
    QList<MailMessageItem> inWindow;
    QList<CachedMailMessage> gathered;
    std::optional<QCoro::Task<void>> merging;
    // Holds the highest UID among the fetched messages and becomes the new lastUid.
    qint64 highestFetched = 0;
    // A rebuilt folder's old rows go once the new page is here: a rebuild whose fetch fails keeps them.
    bool clearBeforeStoring = false;
    std::exception_ptr failure;
    // Failures are captured and handled after the try block because co_await is not allowed inside
    // a catch handler, and the cleanup below has to await.
    try {
        for (;;) {
            std::optional<FolderSyncResult> piece = co_await chunks->next();
            if (!piece)
                break;
            // The first piece is taken as the plan only; its messages are neither stored nor
            // counted.
            if (!plan) {
                plan = std::move(piece);
                clearBeforeStoring = plan->rebuilt;
                if (plan->rebuilt)
                    logLine(logArea, QStringLiteral("rebuilding %1").arg(path));
                continue;
            }
            // Runs once, just before the first message chunk of a rebuilt folder is gathered.
            if (clearBeforeStoring) {
                clearBeforeStoring = false;
                co_await m_store.clearFolder(accountId, path);
            }
            for (const MailMessageItem &item : piece->messages) {
                const std::optional<qint64> uid = item.message().uid;
                // Messages without a UID still become rows, keyed by sequence number, but they
                // count neither toward lastUid nor toward the window.
                if (!uid)
                    continue;
                highestFetched = std::max(highestFetched, *uid);
                // Both ends of the window must be known. inWindow collects the messages later used
                // to find deletions in that UID range.
                if (plan->windowStart && plan->windowEnd && *uid >= *plan->windowStart &&
                    *uid <= *plan->windowEnd)
                    inWindow << item;
            }
            // Rows are made chunk by chunk, so the event loop never waits for a whole batch of them.
            gathered << MailCacheRows::toCachedMessages(accountId, folder, piece->messages,
                                                        QDateTime::currentDateTime());
            // A batch is handed off once 2500 rows have gathered. With chunks of 1000, the first
            // merge starts after the third chunk, at 3000 rows.
            if (gathered.size() >= deltaBatchSize) {
                // At most one merge is outstanding, because the previous one is awaited before the
                // next starts, so batches reach the store in order.
                if (merging) {
                    QCoro::Task<void> previous = std::move(*merging);
                    merging.reset();
                    co_await previous;
                }
                QList<CachedMailMessage> batch;
                batch.swap(gathered);
                merging.emplace(_mergeIntoCache(account, folder, std::move(batch)));
            }
        }
        // The pending merge finishes before the remainder is merged, which keeps the batch order.
        if (merging) {
            QCoro::Task<void> previous = std::move(*merging);
            merging.reset();
            co_await previous;
        }
        if (!gathered.isEmpty()) {
            QList<CachedMailMessage> batch;
            batch.swap(gathered);
            co_await _mergeIntoCache(account, folder, batch);
        }
    } catch (...) {
        failure = std::current_exception();
        // The chunk channel is closed before the fetch is awaited below.
        chunks->close();
    }
    // Whatever failed, nothing may still be running when this returns.
    if (merging) {
        QCoro::Task<void> previous = std::move(*merging);
        merging.reset();
        try {
            co_await previous;
        } catch (...) {
            // The first failure is the one reported.
        }
    }
    try {
        // The fetch's error is reported only when nothing failed earlier.
        co_await fetching;
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    if (!plan) {
        // The service ended without a word (it always sends its plan first): nothing was stored.
        const qint64 offset = 0;
        QList<MailMessageItem> page = co_await loadCachedFolder(account, folder, offset);
        co_return page;
    }
    // A rebuilt folder whose plan came with no message chunks still has its old rows removed here.
    if (clearBeforeStoring) // rebuilt, and the folder is empty now
        co_await m_store.clearFolder(accountId, path);
    FolderSyncResult result = std::move(*plan);
    if (!result.rebuilt) {
        // Only the refresh window's messages matter for finding deletions.
        result.messages = inWindow;
        // Cached rows in the window whose UID was not fetched are deleted. A rebuilt folder skips
        // this step because it was cleared.
        co_await _reconcileUidWindow(account, folder, result);
    }

    // After a rebuild the old lastUid no longer counts: a stored 500 and a highest fetched 480
    // give 480 when rebuilt and 500 otherwise.
    const qint64 base = result.rebuilt ? 0 : lastUid;
    MailSyncState state;
    state.accountId = accountId;
    state.folderPath = path;
    state.lastUid = std::max(base, highestFetched);
    // The stored UIDVALIDITY is kept when the result carries none.
    state.uidValidity = result.uidValidity ? result.uidValidity : uidValidity;
    state.uidNext = result.uidNext;
    state.highestModSequence = result.highestModSequence;
    state.messageCount = result.folder.mailbox().messagesExists;
    state.lastSyncedAt = QDateTime::currentDateTime();
    co_await m_store.saveSyncState(state);

    const qint64 offset = 0;
    // The first cached page is returned, so the answer reflects merges, deletions and older cached
    // rows alike.
    QList<MailMessageItem> page = co_await loadCachedFolder(account, folder, offset);
    co_return page;
}

QCoro::Task<MailMessageItem>
DefaultMailRepository::fetchFullMessage(StoredAccount account, MailFolderItem folder, MailMessageItem item)
{
    const WorkInFlight::Token work = m_work.begin();
    const std::optional<qint64> id = MailCacheRows::cacheIdOf(item);
    // An item with neither a UID nor a sequence number has no cache row and is returned unchanged.
    if (!id) {
        MailMessageItem same = item;
        co_return same;
    }
    const QString accountId = account.email;
    const QString path = folder.path();
    const qint64 uid = *id;
    const std::optional<CachedMailMessage> row = co_await m_store.readMessage(accountId, path, uid);
    // The cached body is used only when the row has one and neither the row nor the item reports
    // attachments. Otherwise the full message is fetched.
    if (row && row->hasBody() && !row->hasAttachments && !item.hasAttachments()) {
        MailMessageItem merged = MailCacheRows::mergeCachedBody(item, *row);
        co_return merged;
    }
    MailMessageItem fetched = co_await m_imap.fetchFullMessage(account, folder, item);
    const QList<MailMessageItem> one{fetched};
    const QList<CachedMailMessage> rows =
        MailCacheRows::toCachedMessages(accountId, folder, one, QDateTime::currentDateTime());
    // The fetched message is written with saveMessages directly, without the mergeRow step that
    // sync uses.
    co_await m_store.saveMessages(rows);
    co_return fetched;
}

// Writes the folders, then the inbox's first page, then the inbox sync state, each awaited in
// turn.
QCoro::Task<void> DefaultMailRepository::_cacheMailbox(StoredAccount account, MailboxLoadResult result)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString accountId = account.email;
    QList<CachedMailFolder> folders;
    for (const MailFolderItem &folder : result.folders)
        folders << MailCacheRows::folderToCache(accountId, folder, now);
    co_await m_store.saveFolders(folders);
    const QList<CachedMailMessage> rows =
        MailCacheRows::toCachedMessages(accountId, result.inbox, result.messages, now);
    co_await m_store.saveMessages(rows);
    co_await _saveSyncState(account, result.inbox, result.messages);
}

QCoro::Task<void> DefaultMailRepository::_saveSyncState(StoredAccount account, MailFolderItem folder,
                                                        QList<MailMessageItem> messages)
{
    // lastUid is the highest UID, or the sequence number for items without one. It is 0 for an
    // empty list.
    qint64 lastUid = 0;
    for (const MailMessageItem &item : messages)
        lastUid = std::max(lastUid, MailCacheRows::cacheIdOf(item).value_or(0));
    const Mailbox &mailbox = folder.mailbox();
    MailSyncState state;
    state.accountId = account.email;
    state.folderPath = folder.path();
    state.lastUid = lastUid;
    // UIDVALIDITY, UIDNEXT, HIGHESTMODSEQ and the message count come from the folder's mailbox as
    // given, not from the messages.
    state.uidValidity = mailbox.uidValidity;
    state.uidNext = mailbox.uidNext;
    state.highestModSequence = mailbox.highestModSequence;
    state.messageCount = mailbox.messagesExists;
    state.lastSyncedAt = QDateTime::currentDateTime();
    co_await m_store.saveSyncState(state);
}

QCoro::Task<void> DefaultMailRepository::_saveDeltaMessages(StoredAccount account, MailFolderItem folder,
                                                            QList<MailMessageItem> items)
{
    QList<CachedMailMessage> rows =
        MailCacheRows::toCachedMessages(account.email, folder, items, QDateTime::currentDateTime());
    co_await _mergeIntoCache(account, folder, std::move(rows));
}

QCoro::Task<void> DefaultMailRepository::_mergeIntoCache(StoredAccount account, MailFolderItem folder,
                                                         QList<CachedMailMessage> fresh)
{
    const QString accountId = account.email;
    const QString path = folder.path();
    // A batch at a time in UID order: one read of the cached rows and one transaction per batch, so a large
    // sync never holds every row twice and the event loop turns between batches.
    std::stable_sort(fresh.begin(), fresh.end(),
                     [](const CachedMailMessage &a, const CachedMailMessage &b) { return a.uid < b.uid; });
    // Sorting by UID lets each batch cover one contiguous UID range for the read. 6000 rows make
    // the batches 0–2499, 2500–4999 and 5000–5999, and an empty list writes nothing.
    for (qsizetype start = 0; start < fresh.size(); start += deltaBatchSize) {
        const qsizetype end = std::min(fresh.size(), start + deltaBatchSize);
        const qint64 firstUid = fresh.at(start).uid;
        const qint64 lastUid = fresh.at(end - 1).uid;
        // The range read can return cached rows that are not in this batch; they serve only as
        // lookup entries.
        const QList<CachedMailMessage> cachedRows =
            co_await m_store.readMessagesInUidRange(accountId, path, firstUid, lastUid);
        QHash<qint64, CachedMailMessage> cached;
        cached.reserve(cachedRows.size());
        for (const CachedMailMessage &row : cachedRows)
            cached.insert(row.uid, row);
        QList<CachedMailMessage> rows;
        rows.reserve(end - start);
        for (qsizetype i = start; i < end; ++i) {
            const CachedMailMessage &row = fresh.at(i);
            // A row that is already cached is combined with mergeRow, and a new UID is saved as
            // fetched.
            const auto it = cached.constFind(row.uid);
            rows << (it != cached.cend() ? MailCacheRows::mergeRow(*it, row) : row);
        }
        co_await m_store.saveMessages(rows);
    }
}

QCoro::Task<void> DefaultMailRepository::_reconcileUidWindow(StoredAccount account, MailFolderItem folder,
                                                             FolderSyncResult result)
{
    // Without both window ends nothing is deleted.
    if (!result.windowStart || !result.windowEnd)
        co_return;
    const qint64 start = *result.windowStart;
    const qint64 end = *result.windowEnd;
    // UIDs outside [start, end] are ignored.
    QSet<qint64> seen;
    for (const MailMessageItem &item : result.messages) {
        const std::optional<qint64> uid = item.message().uid;
        if (uid && *uid >= start && *uid <= end)
            seen.insert(*uid);
    }
    const QString accountId = account.email;
    const QString path = folder.path();
    const QList<CachedMailMessage> cached =
        co_await m_store.readMessagesInUidRange(accountId, path, start, end);
    for (const CachedMailMessage &row : cached) {
        // Deletions go one row at a time, each awaited.
        if (!seen.contains(row.uid)) {
            const qint64 uid = row.uid;
            co_await m_store.deleteMessage(accountId, path, uid);
        }
    }
}
