#pragma once

#include "mailbox/unified_mail_item.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <map>

// The deletes waiting for their undo: one batch per delete, one timer per batch (five seconds unless told
// otherwise), each batch known by a number. A key deleted again while its earlier batch waits leaves that
// batch (only that message: the rest of the earlier batch keeps its own time). Undo takes a batch back;
// an expired batch is handed on through `expired` for the work on the server. Lives on the UI thread.
class DeleteUndoWindow : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultDuration{5000};

    explicit DeleteUndoWindow(std::chrono::milliseconds duration = defaultDuration,
                              QObject *parent = nullptr);
    ~DeleteUndoWindow() override;

    // Starts a batch of these items (duplicates by key dropped); 0 for an empty list. Keys already waiting
    // in earlier batches leave those batches; an earlier batch left empty goes without expiring.
    int schedule(const QList<UnifiedMailItem> &items);
    // The batch's items, taken back before its time ran out; empty when it already expired or is unknown.
    QList<UnifiedMailItem> undo(int batch);
    // Every waiting batch at once, timers stopped (the screen goes: they are carried out now).
    QHash<int, QList<UnifiedMailItem>> takeAll();

    bool isPending(const QString &key) const { return m_batchOfKey.contains(key); }
    // The batch a key waits in; 0 when none.
    int batchOf(const QString &key) const { return m_batchOfKey.value(key); }
    QList<UnifiedMailItem> itemsOf(int batch) const;
    int pendingCount() const { return static_cast<int>(m_batchOfKey.size()); }
    std::chrono::milliseconds duration() const { return m_duration; }

signals:
    // The batch's time ran out: these items are deleted now.
    void expired(int batch, const QList<UnifiedMailItem> &items);

private:
    struct Batch {
        QList<UnifiedMailItem> items;
        QTimer *timer = nullptr; // a child; let go with deleteLater (it may be the one firing)
    };
    void _expire(int batch);
    static void _release(Batch &batch);

    std::chrono::milliseconds m_duration;
    int m_nextBatch = 1;
    std::map<int, Batch> m_batches;
    QHash<QString, int> m_batchOfKey;
};
