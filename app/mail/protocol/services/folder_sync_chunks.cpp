/*
 * Moves sync pieces between a blocking writer and a coroutine reader under one mutex. The writer
 * waits on a condition variable while the queue is full. The reader, finding the queue empty,
 * suspends on a one-shot promise that the next push() or finish() completes.
 */
#include "mail/protocol/services/folder_sync_chunks.h"

#include <QCoroFuture>

bool FolderSyncChunks::push(FolderSyncResult piece)
{
    std::unique_lock lock(m_mutex);
    // Woken by next() taking a piece or by close(); a closed queue returns false even when space
    // has just freed up.
    m_space.wait(lock, [this] { return m_closed || static_cast<qsizetype>(m_pieces.size()) < m_capacity; });
    if (m_closed)
        return false;
    m_pieces.push_back(std::move(piece));
    if (m_waiter) {
        m_waiter->finish();
        m_waiter.reset();
    }
    return true;
}

void FolderSyncChunks::finish()
{
    std::lock_guard lock(m_mutex);
    m_finished = true;
    if (m_waiter) {
        m_waiter->finish();
        m_waiter.reset();
    }
}

void FolderSyncChunks::close()
{
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_pieces.clear();
    }
    m_space.notify_all();
}

QCoro::Task<std::optional<FolderSyncResult>> FolderSyncChunks::next()
{
    for (;;) {
        QFuture<void> arrival;
        {
            std::lock_guard lock(m_mutex);
            if (!m_pieces.empty()) {
                std::optional<FolderSyncResult> piece(std::move(m_pieces.front()));
                m_pieces.pop_front();
                m_space.notify_one();
                co_return piece;
            }
            if (m_finished || m_closed) {
                std::optional<FolderSyncResult> none;
                co_return none;
            }
            // A new promise for every wait; after it resolves the loop checks the queue again,
            // since finish() also completes it without adding a piece.
            m_waiter.emplace();
            m_waiter->start();
            arrival = m_waiter->future();
        }
        co_await arrival;
    }
}
