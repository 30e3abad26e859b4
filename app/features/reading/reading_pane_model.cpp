/*
 * Holds the message shown in the reading pane and exposes its header texts, body, attachments and
 * reader state to QML. Setters that change what is shown take a snapshot (_shown), change state,
 * then _emitChanges compares a fresh snapshot against it and emits only the signals whose part
 * differs, passing a new body to the reader on the way. Per-message reader state (expanded
 * details, header auto-hide, accepted attachment risks) is reset only when the message's unique
 * key changes. Attachment work goes through an AttachmentService that is either supplied or built
 * over a cache in a data directory.
 */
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

ReadingPaneModel::ReadingPaneModel(QObject *parent) : QObject(parent), m_attachments(this), m_reader(this)
{
    // A link of the body that no application took: shown like the pane's own messages.
    connect(m_reader.links(), &MailLinkPrompt::openFailed, this, &ReadingPaneModel::snack);
}

ReadingPaneModel::~ReadingPaneModel()
{
    *m_alive = false;
}

// ---- fed by the screen -------------------------------------------------------------------------------

ReadingPaneModel::Shown ReadingPaneModel::_shown() const
{
    // Everything the pane's signals depend on, gathered into one value so that two snapshots can
    // be compared field by field.
    Shown shown;
    shown.hasItem = hasItem();
    // Without an item the header stays default-constructed, so closing a message compares against
    // empty texts and signals the header once.
    if (m_item) {
        shown.header = {subject(),      senderLabel(),       senderEmail(),       senderSuffix(),
                        fullDate(),     recipientLine(),     unsubscribeTarget(), accountColor(),
                        accountEmail(), attachmentLinkText()};
    }
    shown.body = m_body;
    shown.hasHtml = m_hasHtml;
    shown.flagged = isFlagged();
    shown.drafts = isDrafts();
    shown.bodyLoading = bodyLoading();
    return shown;
}

void ReadingPaneModel::_emitChanges(const Shown &before)
{
    const Shown after = _shown();
    // The reader gets the new body before any signal goes out, so QML that reacts to bodyChanged
    // finds the reader already on the new message.
    if (after.body != before.body || after.hasHtml != before.hasHtml) {
        // The web view only for an HTML body, so that no view is made for a message without one.
        m_reader.setUseWebView(after.hasHtml && MailHtmlSupport::isSupported());
        m_reader.setMessage(after.body);
    }
    // Each signal follows its own part of the snapshot; for example, a flag change alone emits
    // only flaggedChanged.
    if (after.hasItem != before.hasItem)
        emit hasItemChanged();
    if (after.header != before.header)
        emit headerChanged();
    if (after.body != before.body || after.hasHtml != before.hasHtml)
        emit bodyChanged();
    if (after.flagged != before.flagged)
        emit flaggedChanged();
    if (after.drafts != before.drafts)
        emit draftsChanged();
    if (after.bodyLoading != before.bodyLoading)
        emit openingChanged();
}

void ReadingPaneModel::setItem(std::optional<UnifiedMailItem> item)
{
    // An equal item does nothing; a changed version of the open message passes and rebuilds the
    // body.
    if (item == m_item)
        return;
    // The snapshot is taken before any field changes, so _emitChanges can see what differs.
    const Shown before = _shown();
    bool newMessage = false;
    if (item) {
        const QString key = item->uniqueKey();
        // The unique key, not the whole item, tells a new message from a new version of the same
        // one. A refreshed flag or body keeps expanded details and auto-hide as they were.
        if (m_readerMessageKey != key) {
            m_readerMessageKey = key;
            m_detailsExpanded = false;
            m_autoHide.reset();
            newMessage = true;
        }
    }
    m_item = std::move(item);
    // The bodies are made once per version of the message (the HTML with its inline images as data URIs).
    m_body = MailReaderMessage();
    m_hasHtml = false;
    if (m_item) {
        const MailMessageItem &message = m_item->message();
        const std::optional<QString> html = message.bodyHtml();
        m_hasHtml = html.has_value();
        m_body = MailReaderMessage{m_item->uniqueKey(), html.value_or(QString()), message.bodyText(),
                                   message.inlineResources()};
    }
    // No item leaves an empty attachment list, so the attachment cards disappear with the message.
    m_attachments.setAttachments(m_item ? m_item->message().attachments() : QList<MailAttachmentItem>());
    // What the user accepted belongs to the message on screen: closing it or opening another asks again.
    if (!m_item || newMessage)
        m_acceptedRisks.clear();
    // Signals go out only after every field, attachments included, has its new value.
    _emitChanges(before);
    // Comes last and only for a new message, whose details and auto-hide were reset above.
    if (newMessage)
        emit readerStateChanged();
}

void ReadingPaneModel::setOpening(bool opening)
{
    if (opening == m_opening)
        return;
    m_opening = opening; // bodyLoading follows
    // Emitted directly rather than through _emitChanges, even when bodyLoading stays the same.
    emit openingChanged();
}

void ReadingPaneModel::setDrafts(bool isDrafts)
{
    if (isDrafts == m_isDrafts)
        return;
    // Drafts state feeds isDrafts, so it passes through the snapshot comparison like the item
    // does.
    const Shown before = _shown();
    m_isDrafts = isDrafts;
    _emitChanges(before);
}

void ReadingPaneModel::setPrivacy(const PrivacyPreferences &preferences)
{
    // The call is skipped only when all three preferences match. Any difference pushes all three
    // to the reader and the link prompt and signals once.
    if (preferences.blockRemoteImages == m_blockRemoteImages &&
        preferences.blockTrackingPixels == m_blockTrackingPixels &&
        preferences.confirmExternalLinks == m_confirmExternalLinks)
        return;
    m_blockRemoteImages = preferences.blockRemoteImages;
    m_blockTrackingPixels = preferences.blockTrackingPixels;
    m_confirmExternalLinks = preferences.confirmExternalLinks;
    m_reader.setBlockRemoteImages(m_blockRemoteImages);
    m_reader.setBlockTrackingPixels(m_blockTrackingPixels);
    m_reader.links()->setConfirmExternalLinks(m_confirmExternalLinks);
    emit privacyChanged();
}

void ReadingPaneModel::setAvatarBaseUrl(const QString &baseUrl)
{
    if (baseUrl == m_avatarBaseUrl)
        return;
    m_avatarBaseUrl = baseUrl;
    emit avatarBaseUrlChanged();
}

void ReadingPaneModel::setDataDir(const QString &dataDir)
{
    // The old service is destroyed before the cache it was built over is replaced; the new service
    // is then built over the new cache and becomes the one in use.
    m_ownService.reset();
    m_ownCache = std::make_unique<AttachmentCacheManager>(dataDir);
    m_ownService = std::make_unique<AttachmentService>(*m_ownCache);
    m_service = m_ownService.get();
}

void ReadingPaneModel::setAttachmentService(AttachmentService *service)
{
    // Replaces only the service in use; a service built by setDataDir stays owned until the next
    // setDataDir or the model's destruction.
    m_service = service;
}

void ReadingPaneModel::setAlbanian(bool albanian)
{
    if (albanian == m_albanian)
        return;
    m_albanian = albanian;
    // Attachment rows, the reader and the header texts all depend on the language; headerChanged
    // goes out only when there is a header to show.
    m_attachments.refreshTexts();
    m_reader.setAlbanian(albanian);
    emit languageChanged();
    if (m_item)
        emit headerChanged();
}

// ---- state -------------------------------------------------------------------------------------------

QString ReadingPaneModel::subject() const
{
    if (!m_item)
        return {};
    const QString subject = m_item->message().subject().trimmed();
    // A subject of only whitespace counts as empty and shows the placeholder in the current
    // language.
    return subject.isEmpty() ? AppText::tr(QStringLiteral("(No subject)"), QStringLiteral("(Pa subjekt)"))
                             : subject;
}

QString ReadingPaneModel::senderLabel() const
{
    return m_item ? ReadingPaneTexts::senderLabel(m_item->message()) : QString();
}

QString ReadingPaneModel::senderEmail() const
{
    return m_item ? m_item->message().senderEmail() : QString();
}

QString ReadingPaneModel::senderSuffix() const
{
    return m_item ? ReadingPaneTexts::senderAddressSuffix(m_item->message()) : QString();
}

QString ReadingPaneModel::senderInitial() const
{
    // Built from the display label, so it follows senderLabel when there is no item and the label
    // is empty.
    return SafeText::initial(senderLabel());
}

QString ReadingPaneModel::fullDate() const
{
    return m_item ? ReadingPaneTexts::_formatFullDate(m_item->message().receivedAt()) : QString();
}

QString ReadingPaneModel::recipientLine() const
{
    return m_item ? ReadingPaneTexts::recipientLine(m_item->message(), m_item->accountEmail()) : QString();
}

QString ReadingPaneModel::attachmentLinkText() const
{
    return ReadingPaneTexts::attachmentLinkText(attachmentCount());
}

QString ReadingPaneModel::attachmentsTitle() const
{
    return ReadingPaneTexts::attachmentsTitle(attachmentCount());
}

QString ReadingPaneModel::unsubscribeTarget() const
{
    if (!m_item)
        return {};
    // Only the listUnsubscribe field decides; no usable target gives an empty string.
    const auto target = UnsubscribeTarget::_unsubscribeTarget(m_item->message().message().listUnsubscribe);
    return target ? target->toString() : QString();
}

bool ReadingPaneModel::isFlagged() const
{
    return m_item && m_item->message().isFlagged();
}

bool ReadingPaneModel::isDrafts() const
{
    if (!m_item)
        return false;
    if (m_isDrafts)
        return true;
    // Without word from the screen, the folder's path decides (special-use flags are not known here).
    Mailbox mailbox;
    // Only the path is filled in; the folder check has nothing else to go on.
    mailbox.path = m_item->folderPath();
    return MailFolderItem(mailbox).isDrafts();
}

bool ReadingPaneModel::bodyLoading() const
{
    // True only while opening a message that has no HTML body and whose body
    // _messageBodyNeedsHydration reports as still needed; an HTML body never shows as loading.
    return m_item && m_opening && !hasHtml() &&
           MailboxController::_messageBodyNeedsHydration(m_item->message());
}

QString ReadingPaneModel::accountColor() const
{
    if (!m_item)
        return {};
    // Given to QML as #AARRGGBB text.
    return QColor::fromRgba(AccountColor::_avatarColor(m_item->accountEmail())).name(QColor::HexArgb);
}

QString ReadingPaneModel::accountEmail() const
{
    return m_item ? m_item->accountEmail() : QString();
}

QUrl ReadingPaneModel::saveFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // Falls back to the home folder when the system names no download folder or that path is not a
    // directory.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QUrl::fromLocalFile(folder);
}

QString ReadingPaneModel::saveDialogTitle() const
{
    return AttachmentService::saveDialogTitle();
}

// ---- commands ----------------------------------------------------------------------------------------

void ReadingPaneModel::onReaderScroll(double offset)
{
    // Signals only when the auto-hide state reports a change, not on every scroll step.
    if (m_autoHide._onReaderScroll(offset))
        emit readerStateChanged();
}

void ReadingPaneModel::toggleDetails()
{
    m_detailsExpanded = !m_detailsExpanded;
    // Changing the details always shows the header again, even if scrolling had hidden it.
    m_autoHide.setHidden(false);
    emit readerStateChanged();
}

void ReadingPaneModel::expandDetails()
{
    // Only toggles when collapsed, so repeated calls never collapse the details.
    if (!m_detailsExpanded)
        toggleDetails();
}

void ReadingPaneModel::setHeaderHeight(double height)
{
    // As with scrolling, only a height that changes the auto-hide state is signalled.
    if (m_autoHide.setHeaderHeight(height))
        emit readerStateChanged();
}

void ReadingPaneModel::requestAction(const QString &name)
{
    // Without a message the request is dropped.
    if (m_item)
        emit actionRequested(name);
}

QString ReadingPaneModel::addressMenuTitle() const
{
    const QString address = senderEmail();
    const QString name = senderLabel().trimmed();
    // A display name that differs from the address gives the name, a newline and the address. A
    // missing name, or one equal to the address ignoring case, gives the address alone.
    if (name.isEmpty() || name.compare(address, Qt::CaseInsensitive) == 0)
        return address;
    return name + QLatin1Char('\n') + address;
}

void ReadingPaneModel::copySenderAddress()
{
    const QString address = senderEmail();
    // With no sender address nothing is copied and no message is shown.
    if (address.isEmpty())
        return;
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(address);
    emit snack(AppText::tr(QStringLiteral("Address copied."), QStringLiteral("Adresa u kopjua.")));
}
