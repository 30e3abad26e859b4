#pragma once

#include "mail/protocol/services/imap_results.h"

#include <QCoroTask>
#include <QPromise>

#include <algorithm>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

// Hands the pieces of a folder sync from the worker thread that fetches them to the thread that stores
// them, so that a large sync never holds the whole range at once. The first piece carries the sync's
// plan (rebuild, refresh window) with no messages; every further piece one fetched chunk. Bounded: the
// worker waits while `capacity` pieces are not yet taken. Shared by both sides (std::shared_ptr); no
// QObject, so the worker may be the last owner.
class FolderSyncChunks {
public:
    explicit FolderSyncChunks(qsizetype capacity = 2) : m_capacity(std::max<qsizetype>(capacity, 1)) {}

    // Worker side. Waits while the queue is full; false once the reader has stopped (the sync should end).
    bool push(FolderSyncResult piece);
    // Worker side, or whoever runs it: no more pieces will come (also after a failure).
    void finish();

    // Reader side: the next piece, or nothing once the writer has finished and everything was taken.
    QCoro::Task<std::optional<FolderSyncResult>> next();
    // Reader side: no more pieces are wanted; a waiting or later push returns false.
    void close();

private:
    const qsizetype m_capacity;
    std::mutex m_mutex;
    std::condition_variable m_space;
    std::deque<FolderSyncResult> m_pieces;
    std::optional<QPromise<void>> m_waiter;
    bool m_finished = false;
    bool m_closed = false;
};
