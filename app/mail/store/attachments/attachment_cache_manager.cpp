/*
 * Keeps attachment entries in memory as a map plus an insertion order, mirrors them to index.json,
 * and serves put and read from them. Both operations first await initialize(), which creates the
 * folder, loads the index, drops entries whose content files are missing or misplaced, and drops
 * entries not accessed within maxAge. File work runs on worker threads; after each await, a shared
 * alive flag is checked because the manager may have been destroyed meanwhile. Index writes go
 * through a restartable timer, and overlapping writes fold into one loop.
 */
#include "mail/store/attachments/attachment_cache_manager.h"

#include "foundation/log.h"
#include "foundation/uncaught_errors.h"
#include "mail/store/attachments/attachment_cache_error.h"
#include "mail/store/attachments/attachment_cache_files.h"
#include "mail/store/attachments/attachment_file_name.h"
#include "mail/store/attachments/attachment_index_codec.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QFile>
#include <QPromise>
#include <QtConcurrent>

#include <algorithm>
#include <stdexcept>

namespace {

const char *const logArea = "vontari.attachment_cache";

// Awaits a worker's future; kept apart so no temporaries sit inside the co_await of a caller.
template <typename T> QCoro::Task<T> awaitWorker(QFuture<T> future)
{
    co_return co_await future;
}

} // namespace

// One of these is shared by every caller of a single initialisation: _initializeOnce settles the
// promise, and all callers await the future.
struct AttachmentCacheManager::PendingInit {
    QPromise<void> promise;
    QFuture<void> future;
};

AttachmentCacheManager::AttachmentCacheManager(QString dataDir, QObject *parent)
    : AttachmentCacheManager(std::move(dataDir), Limits{}, parent)
{}

AttachmentCacheManager::AttachmentCacheManager(QString dataDir, Limits limits, QObject *parent)
    : QObject(parent), m_dataDir(std::move(dataDir)), m_limits(limits), m_alive(std::make_shared<bool>(true))
{
    // The timer is single-shot so each change restarts the delay; _writeIndexFromTimer logs write
    // errors instead of letting them escape the detached task.
    m_indexTimer.setSingleShot(true);
    connect(&m_indexTimer, &QTimer::timeout, this,
            [this] { UncaughtErrors::runDetached(_writeIndexFromTimer()); });
}

// Coroutines suspended on worker futures hold a copy of m_alive and check it on resuming, so they
// stop before touching members of a destroyed manager.
AttachmentCacheManager::~AttachmentCacheManager()
{
    *m_alive = false;
}

QList<CachedAttachmentEntry> AttachmentCacheManager::entries() const
{
    QList<CachedAttachmentEntry> list;
    list.reserve(m_order.size());
    // m_order gives the stable order used by entries() and the index file, which QHash iteration
    // would not.
    for (const QString &key : m_order) {
        list.append(m_entries.value(key));
    }
    return list;
}

std::optional<CachedAttachmentEntry> AttachmentCacheManager::entry(const QString &logicalKey) const
{
    const auto it = m_entries.constFind(logicalKey);
    if (it == m_entries.constEnd()) {
        return std::nullopt;
    }
    return *it;
}

QCoro::Task<void> AttachmentCacheManager::initialize()
{
    if (m_initialized) {
        co_return;
    }
    // An initialisation already running is joined, not started a second time.
    if (m_pending) {
        const QFuture<void> shared = m_pending->future;
        co_await awaitWorker(shared);
        co_return;
    }
    auto pending = std::make_shared<PendingInit>();
    pending->future = pending->promise.future();
    // The promise is started before _initializeOnce runs, because that call may complete
    // immediately and finish it.
    pending->promise.start();
    m_pending = pending;
    const QFuture<void> future = pending->future;
    _initializeOnce(pending); // may finish at once; every caller awaits the shared future
    co_await awaitWorker(future);
}

QCoro::Task<void> AttachmentCacheManager::_initializeOnce(std::shared_ptr<PendingInit> pending)
{
    const std::shared_ptr<bool> alive = m_alive;
    std::exception_ptr failure;
    try {
        const QString folder = AttachmentCacheFiles::folderFor(m_dataDir);
        QFuture<QString> created = QtConcurrent::run(&AttachmentCacheFiles::createFolder, folder);
        const QString error = co_await awaitWorker(created);
        // Destruction during any await becomes a failure of the shared promise, so waiting callers
        // do not resume into a half-built cache.
        if (!*alive) {
            throw AttachmentCacheError(QStringLiteral("attachment cache released during initialisation"));
        }
        if (!error.isEmpty()) {
            throw AttachmentCacheError(error);
        }
        // m_folder is set only once the folder exists; until then, _writeIndex and
        // _scheduleIndexWrite do nothing.
        m_folder = folder;
        co_await _readIndex();
        if (!*alive) {
            throw AttachmentCacheError(QStringLiteral("attachment cache released during initialisation"));
        }
        co_await _removeMissingEntries();
        if (!*alive) {
            throw AttachmentCacheError(QStringLiteral("attachment cache released during initialisation"));
        }
        co_await _trimExpired();
        if (!*alive) {
            throw AttachmentCacheError(QStringLiteral("attachment cache released during initialisation"));
        }
        m_initialized = true;
    } catch (...) {
        failure = std::current_exception();
    }
    // Only the initialisation that is still current clears m_pending, and only while the manager
    // exists; clearing it lets the next call after a failure start afresh.
    if (*alive && m_pending == pending) {
        m_pending.reset();
    }
    // The exception is set before finish(), so callers see the failure rather than a plain
    // completion.
    if (failure) {
        pending->promise.setException(failure);
    }
    pending->promise.finish();
}

QCoro::Task<void> AttachmentCacheManager::_readIndex()
{
    const QString path = AttachmentCacheFiles::indexPath(m_folder);
    QFuture<std::optional<QByteArray>> reading = QtConcurrent::run(&AttachmentCacheFiles::readFile, path);
    const std::shared_ptr<bool> alive = m_alive;
    const std::optional<QByteArray> text = co_await awaitWorker(reading);
    if (!*alive) {
        co_return;
    }
    // The index on disk replaces whatever is in memory; a missing or unreadable file simply yields
    // an empty cache.
    m_order.clear();
    m_entries.clear();
    if (!text) {
        co_return;
    }
    try {
        const QList<CachedAttachmentEntry> decoded =
            AttachmentIndexCodec::decodeAttachmentIndex(QString::fromUtf8(*text));
        for (const CachedAttachmentEntry &entry : decoded) {
            // Duplicate keys in the file collapse to one entry: the last value, kept at the first
            // key's position.
            _storeEntry(entry);
        }
    } catch (const std::exception &) {
        logLine(logArea,
                QStringLiteral("the attachment index could not be read; starting with an empty cache"));
        // A decode error discards entries already stored from the file, so a partly valid index is
        // not half-loaded.
        m_order.clear();
        m_entries.clear();
    }
}

QCoro::Task<void> AttachmentCacheManager::_removeMissingEntries()
{
    // Entries whose path is not this folder's content file for their hash count as having no path: an
    // index edited by hand can never make the cache read or delete a file elsewhere.
    QStringList paths;
    // Only valid content paths are sent to the worker for checking; the others are removed below
    // without any disk access.
    for (const QString &key : std::as_const(m_order)) {
        const CachedAttachmentEntry &e = m_entries[key];
        if (e.path && AttachmentCacheFiles::isContentPath(m_folder, *e.path, e.hash)) {
            paths.append(*e.path);
        }
    }
    QFuture<QStringList> checking = QtConcurrent::run(&AttachmentCacheFiles::missingFiles, paths);
    const std::shared_ptr<bool> alive = m_alive;
    const QStringList missing = co_await awaitWorker(checking);
    if (!*alive) {
        co_return;
    }
    // The loop iterates over a copy because keys are removed from m_order inside it. Entries are
    // erased directly, since their files are either gone or outside the folder, so nothing is
    // deleted.
    const QStringList keys = m_order;
    for (const QString &key : keys) {
        const CachedAttachmentEntry &e = m_entries[key];
        if (!e.path || !AttachmentCacheFiles::isContentPath(m_folder, *e.path, e.hash) ||
            missing.contains(*e.path)) {
            m_entries.remove(key);
            m_order.removeOne(key);
        }
    }
    // The index is written even when nothing was removed, so the file matches the entries just
    // loaded.
    co_await _writeIndex();
}

QCoro::Task<void> AttachmentCacheManager::_trimExpired()
{
    // With a maxAge of 30 days, an entry last accessed 31 days ago is removed; entries without an
    // access time never expire here.
    const QDateTime limit = QDateTime::currentDateTime().addSecs(-m_limits.maxAge.count());
    bool removed = false;
    const QStringList keys = m_order;
    for (const QString &key : keys) {
        const CachedAttachmentEntry &e = m_entries[key];
        if (e.lastAccessedAt && *e.lastAccessedAt < limit) {
            // _removeEntry also deletes the content file unless another entry still uses it.
            _removeEntry(key);
            removed = true;
        }
    }
    if (removed) {
        co_await _writeIndex();
    }
}

QCoro::Task<CachedAttachmentData> AttachmentCacheManager::put(QByteArray bytes, QString fileName,
                                                              AttachmentCacheIdentity identity,
                                                              QString mimeType)
{
    co_await initialize();
    const std::shared_ptr<bool> alive = m_alive;
    const QString key = identity.logicalKey(fileName, mimeType);
    const QString folder = m_folder;
    QFuture<AttachmentCacheFiles::StoredContent> storing =
        QtConcurrent::run(&AttachmentCacheFiles::storeContent, folder, bytes);
    const AttachmentCacheFiles::StoredContent stored = co_await awaitWorker(storing);
    if (!stored.error.isEmpty()) {
        throw AttachmentCacheError(stored.error);
    }
    CachedAttachmentData data;
    data.bytes = bytes;
    // After destruction the bytes are still returned, but nothing is recorded.
    if (!*alive) {
        co_return data;
    }
    const QDateTime now = QDateTime::currentDateTime();
    // A replaced entry keeps its original creation time, and _storeEntry keeps its position in the
    // order.
    const std::optional<CachedAttachmentEntry> previous = entry(key);
    CachedAttachmentEntry e;
    e.logicalKey = key;
    e.hash = stored.hash;
    // Only the stored display name is cleaned; the logical key above uses the raw name, just as
    // read() does.
    e.fileName = AttachmentFileName::clean(fileName);
    e.mimeType = mimeType;
    e.size = bytes.size();
    e.createdAt = previous && previous->createdAt ? previous->createdAt : std::optional<QDateTime>(now);
    e.lastAccessedAt = now;
    e.path = AttachmentCacheFiles::contentPath(folder, stored.hash);
    _storeEntry(e);
    // The new entry has the newest access time, so it goes last, but it is still evicted if it
    // alone exceeds maxBytes; the bytes are returned anyway.
    _trimToLimit();
    _scheduleIndexWrite();
    co_return data;
}

QCoro::Task<std::optional<CachedAttachmentData>>
AttachmentCacheManager::read(QString fileName, AttachmentCacheIdentity identity, QString mimeType)
{
    co_await initialize();
    const std::shared_ptr<bool> alive = m_alive;
    const QString key = identity.logicalKey(fileName, mimeType);
    const std::optional<CachedAttachmentEntry> found = entry(key);
    if (!found) {
        co_return std::nullopt;
    }
    // An entry without a path reads an empty path, which fails to open and leads to the damaged
    // branch below.
    const QString path = found->path.value_or(QString());
    QFuture<AttachmentCacheFiles::ReadContent> reading =
        QtConcurrent::run(&AttachmentCacheFiles::readContent, path);
    const AttachmentCacheFiles::ReadContent content = co_await awaitWorker(reading);
    if (!*alive) {
        co_return std::nullopt;
    }
    // The entry is looked up again after the await, because a put or removal may have changed it
    // while the file was being read.
    const std::optional<CachedAttachmentEntry> current = entry(key);
    // An empty read counts as damaged, so a zero-byte attachment is never served from the cache.
    const bool intact = !content.bytes.isEmpty() && content.hash == found->hash;
    if (intact) {
        // The access time is not refreshed when the entry was replaced by different content in the
        // meantime.
        if (current && current->hash == found->hash) {
            _storeEntry(current->copyWith(QDateTime::currentDateTime()));
            _scheduleIndexWrite();
        }
        CachedAttachmentData data;
        data.bytes = content.bytes;
        co_return data;
    }
    // Missing, empty or altered: drop the entry (unless it was replaced meanwhile) so the caller re-fetches.
    if (current && current->hash == found->hash) {
        logLine(logArea, QStringLiteral("a cached attachment file was missing or damaged and was dropped"));
        _removeEntry(key);
        _scheduleIndexWrite();
    }
    co_return std::nullopt;
}

void AttachmentCacheManager::_storeEntry(const CachedAttachmentEntry &e)
{
    // A new key goes to the end of m_order; an existing key keeps its position and only its value
    // is replaced.
    if (!m_entries.contains(e.logicalKey)) {
        m_order.append(e.logicalKey);
    }
    m_entries.insert(e.logicalKey, e);
}

void AttachmentCacheManager::_trimToLimit()
{
    qint64 total = 0;
    for (const CachedAttachmentEntry &e : std::as_const(m_entries)) {
        total += e.size;
    }
    if (total <= m_limits.maxBytes) {
        return;
    }
    // stable_sort keeps index order among equal access times, so the earlier insertion is evicted
    // first.
    QList<CachedAttachmentEntry> byAccess = entries();
    std::stable_sort(byAccess.begin(), byAccess.end(),
                     [](const CachedAttachmentEntry &a, const CachedAttachmentEntry &b) {
                         // Entries without an access time count as the oldest.
                         if (!a.lastAccessedAt || !b.lastAccessedAt) {
                             // This is true only when a has no time and b has one, which keeps the
                             // comparison a strict weak ordering.
                             return !a.lastAccessedAt && b.lastAccessedAt;
                         }
                         return *a.lastAccessedAt < *b.lastAccessedAt;
                     });
    // Example: with maxBytes 100 and entries of 60 (older) and 50 (newer), the total of 110 drops
    // the 60 first, leaving 50, and the loop stops.
    for (const CachedAttachmentEntry &e : std::as_const(byAccess)) {
        if (total <= m_limits.maxBytes) {
            break;
        }
        _removeEntry(e.logicalKey);
        total -= e.size;
    }
}

void AttachmentCacheManager::_removeEntry(const QString &key)
{
    const auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        return;
    }
    const CachedAttachmentEntry removed = *it;
    m_entries.erase(it);
    m_order.removeOne(key);
    // Entries whose path is outside the folder or not named by its own hash are forgotten, but
    // their files are never deleted.
    if (!removed.path || !AttachmentCacheFiles::isContentPath(m_folder, *removed.path, removed.hash)) {
        return;
    }
    // Identical bytes under different keys point at one file, so every remaining entry is scanned
    // before deleting.
    for (const CachedAttachmentEntry &other : std::as_const(m_entries)) {
        if (other.path == removed.path) {
            return; // another entry shares the content file
        }
    }
    QFile::remove(*removed.path);
}

void AttachmentCacheManager::_scheduleIndexWrite()
{
    // Before initialisation there is no folder, so changes stay in memory until a later write.
    if (m_folder.isEmpty()) {
        return;
    }
    // Restarting on every change means several changes within indexWriteDelay lead to a single
    // write.
    m_indexTimer.stop();
    m_indexTimer.start(m_limits.indexWriteDelay);
}

QCoro::Task<void> AttachmentCacheManager::_writeIndex()
{
    if (m_folder.isEmpty()) {
        co_return;
    }
    if (m_writingIndex) {
        m_indexDirty = true; // the write in flight writes again when it ends
        co_return;
    }
    const std::shared_ptr<bool> alive = m_alive;
    m_writingIndex = true;
    QString error;
    // Each pass encodes the entries as they are at that moment, so a change made during a write is
    // picked up by the next pass.
    do {
        m_indexDirty = false;
        const QString path = AttachmentCacheFiles::indexPath(m_folder);
        const QByteArray text = AttachmentIndexCodec::encodeAttachmentIndex(entries()).toUtf8();
        QFuture<QString> writing = QtConcurrent::run(&AttachmentCacheFiles::writeFile, path, text);
        error = co_await awaitWorker(writing);
        if (!*alive) {
            co_return;
        }
        if (error.isEmpty()) {
            emit indexWritten();
        }
    } while (error.isEmpty() && m_indexDirty);
    m_writingIndex = false;
    if (!error.isEmpty()) {
        throw AttachmentCacheError(error);
    }
}

QCoro::Task<void> AttachmentCacheManager::_writeIndexFromTimer()
{
    // Failures of the timer-driven write are only logged, because nothing awaits this task.
    try {
        co_await _writeIndex();
    } catch (const std::exception &error) {
        logLine(
            logArea,
            QStringLiteral("writing the attachment index failed: %1").arg(QString::fromUtf8(error.what())));
    }
}
