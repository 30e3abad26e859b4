#pragma once

#include "mail/store/attachments/attachment_cache_identity.h"
#include "mail/store/attachments/cached_attachment_data.h"
#include "mail/store/attachments/cached_attachment_entry.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

// Keeps the bytes of opened or saved attachments on disk so they open again offline. Entries are keyed by
// message and attachment (logical key), content files by the SHA-256 of their bytes, so identical
// attachments share one file. An "index.json" lists the entries; it is rewritten 500 ms after the last
// change. The cache is bounded by total size (least recently accessed go first) and by age since last
// access (checked at start). Hashing and file reads and writes run on worker threads.
class AttachmentCacheManager : public QObject {
    Q_OBJECT
public:
    struct Limits {
        qint64 maxBytes = 268435456;                                 // 256 MiB
        std::chrono::seconds maxAge = std::chrono::seconds(2592000); // 30 days since last access
        std::chrono::milliseconds indexWriteDelay = std::chrono::milliseconds(500);
    };

    // The cache lives in <dataDir>/vontari_mail/attachment_cache (dataDir: AppConfig::dataDir).
    explicit AttachmentCacheManager(QString dataDir, QObject *parent = nullptr);
    AttachmentCacheManager(QString dataDir, Limits limits, QObject *parent = nullptr);
    ~AttachmentCacheManager() override;

    // Idempotent; concurrent callers share one initialisation and all return when it has finished.
    // A failed initialisation is passed to every waiting caller and tried again by the next call.
    QCoro::Task<void> initialize();
    // Stores the bytes under the attachment's logical key and returns them. File errors are thrown
    // (AttachmentCacheError).
    QCoro::Task<CachedAttachmentData> put(QByteArray bytes, QString fileName,
                                          AttachmentCacheIdentity identity, QString mimeType);
    // The cached bytes, or none when the attachment is not cached or its file is missing, empty or altered
    // (such an entry is removed; the caller fetches the attachment again).
    QCoro::Task<std::optional<CachedAttachmentData>> read(QString fileName, AttachmentCacheIdentity identity,
                                                          QString mimeType);

    QString cacheFolder() const { return m_folder; }
    bool isInitialized() const { return m_initialized; }
    bool isIndexWritePending() const { return m_indexTimer.isActive() || m_writingIndex; }
    // The entries in index order.
    QList<CachedAttachmentEntry> entries() const;
    std::optional<CachedAttachmentEntry> entry(const QString &logicalKey) const;

signals:
    // After every completed write of "index.json".
    void indexWritten();

private:
    struct PendingInit;

    QCoro::Task<void> _initializeOnce(std::shared_ptr<PendingInit> pending);
    QCoro::Task<void> _readIndex();
    QCoro::Task<void> _removeMissingEntries();
    QCoro::Task<void> _trimExpired();
    void _trimToLimit();
    void _removeEntry(const QString &key);
    void _storeEntry(const CachedAttachmentEntry &entry);
    void _scheduleIndexWrite();
    QCoro::Task<void> _writeIndex();
    QCoro::Task<void> _writeIndexFromTimer();

    QString m_dataDir;
    Limits m_limits;
    QString m_folder;                                // empty until initialisation has determined it
    QStringList m_order;                             // logical keys in insertion order
    QHash<QString, CachedAttachmentEntry> m_entries; // logical key -> entry
    bool m_initialized = false;
    std::shared_ptr<PendingInit> m_pending;
    QTimer m_indexTimer;
    bool m_writingIndex = false;
    bool m_indexDirty = false;
    std::shared_ptr<bool> m_alive;
};
