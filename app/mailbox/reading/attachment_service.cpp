/*
 * Carries out open, materialize and saveAs for attachments. Bytes come from the cache first;
 * otherwise they come from the message and are then stored in the cache. open refuses blocked
 * attachments unless the risk was accepted, writes a copy into a private temp folder and hands its
 * path to the opener, while saveAs writes to a path the user chose. Disk writes run on
 * QtConcurrent threads awaited through QCoro, and failures surface as AttachmentActionException.
 */
#include "mailbox/reading/attachment_service.h"

#include "foundation/desktop/desktop_opener.h"
#include "foundation/localization.h"
#include "foundation/log.h"
#include "mail/store/attachments/attachment_cache_error.h"
#include "mail/store/attachments/attachment_cache_manager.h"
#include "mailbox/reading/attachment_action_exception.h"
#include "mailbox/reading/attachment_files.h"
#include "mailbox/reading/attachment_security.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QtConcurrent>

#include <optional>

namespace {

using Kind = AttachmentActionError::Kind;

// The default opener asks the desktop to open the file URL and maps a false result to
// noApplication with an empty detail.
QCoro::Task<std::optional<AttachmentActionError>> desktopOpen(QString path)
{
    const DesktopOpener opener;
    const QUrl url = QUrl::fromLocalFile(path);
    const bool opened = co_await opener.open(url);
    std::optional<AttachmentActionError> failure;
    if (!opened)
        failure = AttachmentActionError{Kind::noApplication, {}};
    co_return failure;
}

} // namespace

// An empty tempDir falls back to the system temp path, and an empty opener falls back to
// desktopOpen.
AttachmentService::AttachmentService(AttachmentCacheManager &cache, QString tempDir, Opener opener)
    : m_cache(cache), m_tempDir(tempDir.isEmpty() ? QDir::tempPath() : std::move(tempDir)),
      m_opener(opener ? std::move(opener) : Opener(desktopOpen))
{}

AttachmentSecurityReport AttachmentService::inspect(const MailAttachmentItem &attachment)
{
    return AttachmentSecurity::inspect(attachment.fileName, attachment.mimeType);
}

QString AttachmentService::attachmentsFolder() const
{
    // This is the fixed subfolder under the temp dir into which materialize writes every opened
    // attachment.
    return QDir(m_tempDir).filePath(QStringLiteral("vontari_mail_attachments"));
}

QString AttachmentService::saveDialogTitle()
{
    return AppText::tr(QStringLiteral("Save attachment"), QStringLiteral("Ruaj attachment-in"));
}

QCoro::Task<QByteArray> AttachmentService::_resolveData(MailAttachmentItem attachment,
                                                        AttachmentCacheIdentity identity)
{
    std::optional<CachedAttachmentData> cached;
    try {
        // Read errors are logged and treated as a miss, so a failing cache falls through to the
        // message's own bytes.
        cached = co_await m_cache.read(attachment.fileName, identity, attachment.mimeType);
    } catch (const AttachmentCacheError &error) {
        logLine("vontari.attachments", QStringLiteral("cache read failed: ") + error.message());
    }
    if (cached) {
        QByteArray bytes = cached->bytes;
        co_return bytes;
    }
    if (!attachment.data)
        throw AttachmentActionException(AttachmentActionError{Kind::notCached, {}});
    QByteArray data = *attachment.data;
    try {
        const CachedAttachmentData stored =
            co_await m_cache.put(data, attachment.fileName, identity, attachment.mimeType);
        // Returns the bytes the cache reports having stored.
        QByteArray bytes = stored.bytes;
        co_return bytes;
    } catch (const AttachmentCacheError &error) {
        // The message still carries the bytes: the action goes on without the offline copy.
        logLine("vontari.attachments", QStringLiteral("cache write failed: ") + error.message());
    }
    co_return data;
}

QCoro::Task<QString> AttachmentService::open(MailAttachmentItem attachment, AttachmentCacheIdentity identity,
                                             bool riskAccepted)
{
    // The check runs before any data is resolved, so an unaccepted risky attachment causes no
    // cache access or disk write.
    if (inspect(attachment).blocked && !riskAccepted)
        throw AttachmentActionException(AttachmentActionError{Kind::riskNotAccepted, {}});
    const QString path = co_await materialize(attachment, identity);
    const std::optional<AttachmentActionError> openError = co_await m_opener(path);
    if (openError)
        throw AttachmentActionException(*openError);
    QString opened = path;
    co_return opened;
}

QCoro::Task<QString> AttachmentService::materialize(MailAttachmentItem attachment,
                                                    AttachmentCacheIdentity identity)
{
    const QByteArray bytes = co_await _resolveData(attachment, identity);
    const QString folder = attachmentsFolder();
    // The path comes from the sanitized name, so the same attachment maps to the same path each
    // time and writeUnlessSame can skip an identical file.
    const QString path = QDir(folder).filePath(AttachmentSecurity::sanitizeFileName(attachment.fileName));
    // A name that would leave the folder is reported as openFailed with no detail.
    if (!AttachmentFiles::isDirectlyInside(folder, path))
        throw AttachmentActionException(AttachmentActionError{Kind::openFailed, {}});
    // The future is a named local: a lambda temporary inside co_await is destroyed twice by GCC 12.
    QFuture<std::optional<AttachmentActionError>> writing = QtConcurrent::run([folder, path, bytes] {
        // The folder is prepared before writing, and the downloaded mark is added only after a
        // successful write.
        std::optional<AttachmentActionError> failure = AttachmentFiles::preparePrivateFolder(folder);
        if (!failure)
            failure = AttachmentFiles::writeUnlessSame(path, bytes);
        if (!failure)
            AttachmentFiles::markAsDownloaded(path);
        return failure;
    });
    const std::optional<AttachmentActionError> error = co_await writing;
    if (error)
        throw AttachmentActionException(*error);
    QString written = path;
    co_return written;
}

QCoro::Task<QString> AttachmentService::saveAs(MailAttachmentItem attachment,
                                               AttachmentCacheIdentity identity, QString path)
{
    const QByteArray bytes = co_await _resolveData(attachment, identity);
    // A blank path means the dialog was cancelled; the data is resolved first, so a cancel still
    // fills the cache.
    if (path.trimmed().isEmpty())
        throw AttachmentActionException(AttachmentActionError{Kind::cancelled, {}});
    const QString target = path;
    QFuture<std::optional<AttachmentActionError>> writing = QtConcurrent::run([target, bytes] {
        // There is no folder preparation here: the user's chosen location is used as given.
        std::optional<AttachmentActionError> failure = AttachmentFiles::writeUnlessSame(target, bytes);
        if (!failure)
            AttachmentFiles::markAsDownloaded(target);
        return failure;
    });
    const std::optional<AttachmentActionError> error = co_await writing;
    if (error)
        throw AttachmentActionException(*error);
    QString saved = target;
    co_return saved;
}
