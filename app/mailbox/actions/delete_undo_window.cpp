/*
 * Keeps deletes waiting for undo as numbered batches, each with its own single-shot timer, plus an
 * index from message key to batch. schedule first pulls re-deleted keys out of older batches, then
 * opens a new batch. Undo and expiry both take a batch out and clear its keys, and only expiry
 * emits expired; takeAll empties everything without emitting.
 */
#include "mailbox/actions/delete_undo_window.h"

#include <QSet>

DeleteUndoWindow::DeleteUndoWindow(std::chrono::milliseconds duration, QObject *parent)
    : QObject(parent), m_duration(duration)
{}

DeleteUndoWindow::~DeleteUndoWindow() = default;

int DeleteUndoWindow::schedule(const QList<UnifiedMailItem> &items)
{
    // Duplicates are dropped by key, keeping the order of first appearance.
    QList<UnifiedMailItem> unique;
    QSet<QString> seen;
    for (const UnifiedMailItem &item : items) {
        if (!seen.contains(item.uniqueKey())) {
            seen.insert(item.uniqueKey());
            unique << item;
        }
    }
    if (unique.isEmpty())
        return 0;
    for (const UnifiedMailItem &item : std::as_const(unique)) {
        // value() gives 0 for an unknown key, and numbering starts at 1, so 0 means the key waits
        // nowhere.
        const int earlier = m_batchOfKey.value(item.uniqueKey());
        auto found = m_batches.find(earlier);
        if (!earlier || found == m_batches.end())
            continue;
        // Example: batch 3 holds a and b, and schedule({b}) removes b from batch 3; a keeps batch
        // 3's timer and b moves to the new batch 4.
        found->second.items.removeIf(
            [&](const UnifiedMailItem &waiting) { return waiting.uniqueKey() == item.uniqueKey(); });
        if (found->second.items.isEmpty()) {
            // An emptied batch is released and erased without emitting expired.
            _release(found->second);
            m_batches.erase(found);
        }
    }

    const int batch = m_nextBatch++;
    Batch entry;
    entry.items = unique;
    entry.timer = new QTimer(this);
    entry.timer->setSingleShot(true);
    entry.timer->setInterval(m_duration);
    // The lambda captures the number, not the entry, and _expire looks it up, so a batch already
    // taken is ignored.
    connect(entry.timer, &QTimer::timeout, this, [this, batch] { _expire(batch); });
    entry.timer->start();
    for (const UnifiedMailItem &item : std::as_const(unique))
        m_batchOfKey.insert(item.uniqueKey(), batch);
    m_batches.emplace(batch, std::move(entry));
    return batch;
}

QList<UnifiedMailItem> DeleteUndoWindow::itemsOf(int batch) const
{
    const auto found = m_batches.find(batch);
    return found == m_batches.end() ? QList<UnifiedMailItem>() : found->second.items;
}

QList<UnifiedMailItem> DeleteUndoWindow::undo(int batch)
{
    auto found = m_batches.find(batch);
    if (found == m_batches.end())
        return {};
    const QList<UnifiedMailItem> items = found->second.items;
    _release(found->second);
    m_batches.erase(found);
    // Each key of a batch points to that batch, since schedule moved it out of older ones, so
    // removing them all is exact.
    for (const UnifiedMailItem &item : items)
        m_batchOfKey.remove(item.uniqueKey());
    return items;
}

QHash<int, QList<UnifiedMailItem>> DeleteUndoWindow::takeAll()
{
    QHash<int, QList<UnifiedMailItem>> all;
    for (auto &[batch, entry] : m_batches) {
        all.insert(batch, entry.items);
        _release(entry);
    }
    m_batches.clear();
    // The index is cleared with the batches, so isPending is false for every key afterwards.
    m_batchOfKey.clear();
    return all;
}

void DeleteUndoWindow::_release(Batch &batch)
{
    if (!batch.timer)
        return;
    batch.timer->stop();
    batch.timer->deleteLater();
    batch.timer = nullptr;
}

void DeleteUndoWindow::_expire(int batch)
{
    // Reuses undo to remove the batch and its keys; an unknown or already taken batch gives an
    // empty list, so nothing is emitted.
    const QList<UnifiedMailItem> items = undo(batch);
    if (!items.isEmpty())
        emit expired(batch, items);
}
