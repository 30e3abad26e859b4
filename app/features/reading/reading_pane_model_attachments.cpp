// The reading pane's attachments: the question before a risky one, preview, open and save.
#include "reading_pane_model.h"

#include "features/reading/body/mail_html_support.h"
#include "foundation/localization.h"
#include "foundation/log.h"
#include "foundation/uncaught_errors.h"
#include "mail/protocol/records/mail_folder_item.h"
#include "mail/protocol/text/safe_text.h"
#include "mail/store/attachments/attachment_cache_manager.h"
#include "mailbox/mailbox_controller.h"
#include "mailbox/presentation/account_color.h"
#include "mailbox/reading/attachment_action.h"
#include "mailbox/reading/attachment_action_exception.h"
#include "mailbox/reading/attachment_security.h"
#include "mailbox/reading/attachment_service.h"
#include "mailbox/reading/reading_pane_texts.h"
#include "mailbox/reading/unsubscribe_target.h"

#include <QClipboard>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QStandardPaths>

// Returns false when the index is outside the list, since at() then gives null. The security
// inspection runs again on each call; nothing here keeps its result.
bool ReadingPaneModel::attachmentBlocked(int index) const
{
    const MailAttachmentItem *attachment = m_attachments.at(index);
    return attachment && AttachmentService::inspect(*attachment).blocked;
}

// Empty list for an index outside the list; otherwise the reasons from the same inspection that
// attachmentBlocked uses.
QStringList ReadingPaneModel::attachmentReasons(int index) const
{
    const MailAttachmentItem *attachment = m_attachments.at(index);
    return attachment ? AttachmentService::inspect(*attachment).reasons : QStringList();
}

// The sentence is built by AttachmentSecurity from a fresh inspection of the attachment. An index
// outside the list gives an empty string.
QString ReadingPaneModel::attachmentRiskWarning(int index) const
{
    const MailAttachmentItem *attachment = m_attachments.at(index);
    return attachment ? AttachmentSecurity::riskWarning(AttachmentService::inspect(*attachment)) : QString();
}

// Acceptance is stored by the attachment's action key, not by its row index. One confirmation
// therefore covers preview, open and save of that attachment.
bool ReadingPaneModel::_riskAccepted(const MailAttachmentItem &attachment) const
{
    return m_acceptedRisks.contains(AttachmentAction::_attachmentActionKey(attachment));
}

// Blocked and not yet accepted: the pane shows its warning and calls confirmAttachmentAction on
// Continue. Anything else goes straight on. An invalid index does nothing.
void ReadingPaneModel::requestAttachmentAction(int index, const QString &action)
{
    const MailAttachmentItem *attachment = m_attachments.at(index);
    if (!attachment)
        return;
    if (AttachmentService::inspect(*attachment).blocked && !_riskAccepted(*attachment)) {
        emit attachmentConfirmationNeeded(index, action);
        return;
    }
    _proceedAttachmentAction(index, action);
}

void ReadingPaneModel::confirmAttachmentAction(int index, const QString &action)
{
    const MailAttachmentItem *attachment = m_attachments.at(index);
    if (!attachment)
        return;
    // The key is stored before proceeding, so the _riskAccepted read in _runAttachmentAction is
    // already true. open() then receives riskAccepted set.
    m_acceptedRisks.insert(AttachmentAction::_attachmentActionKey(*attachment));
    _proceedAttachmentAction(index, action);
}

// A save is not run here: saveLocationNeeded lets the pane ask for a file, and it then calls
// saveAttachment. Any action name other than the three is ignored.
void ReadingPaneModel::_proceedAttachmentAction(int index, const QString &action)
{
    if (action == QLatin1String("preview"))
        previewAttachment(index);
    else if (action == QLatin1String("open"))
        openAttachment(index);
    else if (action == QLatin1String("save"))
        emit saveLocationNeeded(index);
}

QString ReadingPaneModel::attachmentName(int index) const
{
    const MailAttachmentItem *attachment = m_attachments.at(index);
    return attachment ? attachment->fileName : QString();
}

QString ReadingPaneModel::suggestedFileName(int index) const
{
    return AttachmentSecurity::sanitizeFileName(attachmentName(index));
}

void ReadingPaneModel::previewAttachment(int index)
{
    // Starts the coroutine without awaiting it, so the call returns to QML at once.
    UncaughtErrors::runDetached(_previewAttachment(index));
}

void ReadingPaneModel::openAttachment(int index)
{
    UncaughtErrors::runDetached(_openAttachment(index));
}

void ReadingPaneModel::saveAttachment(int index, const QUrl &fileUrl)
{
    // A cancelled dialog (empty URL) or a non-local URL becomes an empty path, which saveAs
    // receives unchanged.
    const QString path = fileUrl.isLocalFile() ? fileUrl.toLocalFile() : QString();
    UncaughtErrors::runDetached(_saveAttachment(index, path));
}

QString ReadingPaneModel::formatBytes(qint64 size) const
{
    return ReadingPaneTexts::_formatBytes(size);
}

QCoro::Task<void> ReadingPaneModel::_previewAttachment(int index)
{
    QString none;
    // Preview and open take no path, so an empty one is passed.
    co_await _runAttachmentAction(index, Action::preview, none);
}

QCoro::Task<void> ReadingPaneModel::_openAttachment(int index)
{
    QString none;
    co_await _runAttachmentAction(index, Action::open, none);
}

QCoro::Task<void> ReadingPaneModel::_saveAttachment(int index, QString path)
{
    co_await _runAttachmentAction(index, Action::save, path);
}

QCoro::Task<void> ReadingPaneModel::_runAttachmentAction(int index, Action action, QString path)
{
    const MailAttachmentItem *found = m_attachments.at(index);
    if (!found)
        co_return;
    // The attachment is copied before the first suspension. Later steps and the preview map then
    // do not read through the list's pointer.
    const MailAttachmentItem attachment = *found;
    if (!m_item) {
        emit snack(AttachmentAction::noMessageText());
        co_return;
    }
    if (!m_service) {
        emit snack(AttachmentActionError{AttachmentActionError::Kind::openFailed, {}}.text());
        co_return;
    }
    // The cache identity comes from the open message's account, folder and message. It is taken
    // before awaiting, so it describes the message the action started on.
    const AttachmentCacheIdentity identity = AttachmentAction::_attachmentIdentity(
        m_item->accountEmail(), m_item->folderPath(), m_item->message().message());
    const QString key = AttachmentAction::_attachmentActionKey(attachment);
    // A second request for an attachment that already has an action running is dropped. The busy
    // set is pushed to the list so the view can mark the row.
    if (m_busyKeys.contains(key))
        co_return;
    m_busyKeys.insert(key);
    m_attachments.setBusyKeys(m_busyKeys);
    // After the await, *alive tells whether members may still be touched. The service pointer is
    // copied so the call uses the service current at the start.
    const std::shared_ptr<bool> alive = m_alive;
    AttachmentService *service = m_service;
    const bool riskAccepted = _riskAccepted(attachment);
    QString failure;
    QString result;
    // Only AttachmentActionException and std::exception become a snack text. Other exception types
    // leave the coroutine.
    try {
        if (action == Action::save)
            result = co_await service->saveAs(attachment, identity, path);
        else if (action == Action::open)
            result = co_await service->open(attachment, identity, riskAccepted);
        else
            result = co_await service->materialize(attachment, identity);
    } catch (const AttachmentActionException &error) {
        failure = error.message();
    } catch (const std::exception &error) {
        failure = QString::fromStdString(error.what());
    }
    // A false flag returns before the busy set or signals are touched.
    if (!*alive)
        co_return;
    m_busyKeys.remove(key);
    m_attachments.setBusyKeys(m_busyKeys);
    if (!failure.isEmpty()) {
        emit snack(failure);
        co_return;
    }
    if (action == Action::save) {
        emit snack(AppText::tr(QStringLiteral("Saved to "), QStringLiteral("U ruajt te ")) + result);
    } else if (action == Action::preview) {
        QVariantMap preview;
        preview.insert(QStringLiteral("index"), index);
        preview.insert(QStringLiteral("fileName"), attachment.fileName);
        preview.insert(QStringLiteral("source"), QUrl::fromLocalFile(result));
        // The kind is decided only from the attachment's type checks: image, then pdf. Every other
        // type is previewed as text.
        QString kind = QStringLiteral("text");
        if (attachment.isImage())
            kind = QStringLiteral("image");
        else if (attachment.isPdf())
            kind = QStringLiteral("pdf");
        preview.insert(QStringLiteral("kind"), kind);
        // The size of the resolved file feeds documentId. For text, the whole file is read and
        // decoded as UTF-8.
        QFile file(result);
        qint64 byteCount = file.size();
        if (kind == QLatin1String("text") && file.open(QIODevice::ReadOnly))
            preview.insert(QStringLiteral("text"), QString::fromUtf8(file.readAll()));
        // The image's size from its header, so that the preview decodes it no larger than it shows it.
        if (kind == QLatin1String("image"))
            preview.insert(QStringLiteral("imageSize"), QImageReader(result).size());
        // Added for every kind, not only pdf.
        preview.insert(QStringLiteral("documentId"), AttachmentAction::pdfDocumentId(attachment, byteCount));
        emit previewReady(preview);
    }
}
