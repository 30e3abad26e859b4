#pragma once

#include "features/reading/body/mail_html_reader_model.h"
#include "foundation/storage/privacy_preferences.h"
#include "mailbox/reading/header_auto_hide.h"
#include "mailbox/unified_mail_item.h"
#include "reading_attachment_list_model.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class AttachmentCacheManager;
class AttachmentService;

// The reading pane of the mailbox screen: what it shows of the open message (header texts, attachments,
// body, privacy switches), its per-message state (details, header auto-hide), the message reader it owns
// and the attachment actions. The screen's view model feeds it (setItem, setOpening, setPrivacy, ...) and
// answers actionRequested for the message actions. Each topic has its own change signal, emitted only when
// one of its values changed. Lives on the UI thread.
class ReadingPaneModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasItem READ hasItem NOTIFY hasItemChanged)
    // The header's texts: they change with the message's header and with the language.
    Q_PROPERTY(QString subject READ subject NOTIFY headerChanged)
    Q_PROPERTY(QString senderLabel READ senderLabel NOTIFY headerChanged)
    Q_PROPERTY(QString senderEmail READ senderEmail NOTIFY headerChanged)
    Q_PROPERTY(QString senderSuffix READ senderSuffix NOTIFY headerChanged)
    Q_PROPERTY(QString senderInitial READ senderInitial NOTIFY headerChanged)
    Q_PROPERTY(QString fullDate READ fullDate NOTIFY headerChanged)
    Q_PROPERTY(QString recipientLine READ recipientLine NOTIFY headerChanged)
    Q_PROPERTY(ReadingAttachmentListModel *attachments READ attachments CONSTANT)
    Q_PROPERTY(int attachmentCount READ attachmentCount NOTIFY headerChanged)
    Q_PROPERTY(QString attachmentLinkText READ attachmentLinkText NOTIFY headerChanged)
    Q_PROPERTY(QString attachmentsTitle READ attachmentsTitle NOTIFY headerChanged)
    Q_PROPERTY(bool unsubscribeAvailable READ unsubscribeAvailable NOTIFY headerChanged)
    Q_PROPERTY(QString unsubscribeTarget READ unsubscribeTarget NOTIFY headerChanged)
    Q_PROPERTY(QString accountColor READ accountColor NOTIFY headerChanged)
    Q_PROPERTY(QString accountEmail READ accountEmail NOTIFY headerChanged)
    // The body: it changes only with the message's key, bodies or inline images.
    Q_PROPERTY(bool hasHtml READ hasHtml NOTIFY bodyChanged)
    Q_PROPERTY(QString html READ html NOTIFY bodyChanged)
    Q_PROPERTY(QString plainText READ plainText NOTIFY bodyChanged)
    Q_PROPERTY(QString messageKey READ messageKey NOTIFY bodyChanged)
    // The one message reader of the pane, fed here with the body, the privacy switches and the language;
    // every layout of the pane shows it, so its choices (theme, images, plain text) go with the message.
    Q_PROPERTY(MailHtmlReaderModel *reader READ reader CONSTANT)
    Q_PROPERTY(bool isFlagged READ isFlagged NOTIFY flaggedChanged)
    Q_PROPERTY(bool isDrafts READ isDrafts NOTIFY draftsChanged)
    Q_PROPERTY(bool opening READ opening NOTIFY openingChanged)
    Q_PROPERTY(bool bodyLoading READ bodyLoading NOTIFY openingChanged)
    Q_PROPERTY(bool readerDetailsExpanded READ readerDetailsExpanded NOTIFY readerStateChanged)
    Q_PROPERTY(bool readerHeaderHidden READ readerHeaderHidden NOTIFY readerStateChanged)
    Q_PROPERTY(double readerHeaderHeight READ readerHeaderHeight NOTIFY readerStateChanged)
    Q_PROPERTY(QString avatarBaseUrl READ avatarBaseUrl NOTIFY avatarBaseUrlChanged)
    Q_PROPERTY(bool blockRemoteImages READ blockRemoteImages NOTIFY privacyChanged)
    Q_PROPERTY(bool blockTrackingPixels READ blockTrackingPixels NOTIFY privacyChanged)
    Q_PROPERTY(bool confirmExternalLinks READ confirmExternalLinks NOTIFY privacyChanged)
    Q_PROPERTY(QString saveDialogTitle READ saveDialogTitle NOTIFY languageChanged)
    // Where the save dialog starts: the user's downloads folder (the home folder where there is none).
    Q_PROPERTY(QUrl saveFolder READ saveFolder CONSTANT)
    // Set by the pane from AppTranslation.albanian: the C++ texts are read again when it changes.
    Q_PROPERTY(bool albanian READ albanian WRITE setAlbanian NOTIFY languageChanged)

public:
    explicit ReadingPaneModel(QObject *parent = nullptr);
    ~ReadingPaneModel() override;

    // ---- fed by the screen ---------------------------------------------------------------------------
    // The open message (none: the empty pane). A new unique key collapses the details, shows the header and
    // resets the last reader offset.
    void setItem(std::optional<UnifiedMailItem> item);
    // Whether the open message is being opened (its key is the opening key): the progress bar, and
    // "Loading…" for a body that still needs the full download.
    void setOpening(bool opening);
    // Whether the open message's folder is a Drafts folder ("Edit draft").
    void setDrafts(bool isDrafts);
    // The reader's privacy switches: remote images, tracking pixels, asking before a link leaves.
    void setPrivacy(const PrivacyPreferences &preferences);
    void setAvatarBaseUrl(const QString &baseUrl);
    // The attachment cache lives in dataDir (AppConfig::dataDir); the model creates its attachment service
    // over it. Call once per mailbox screen.
    void setDataDir(const QString &dataDir);
    // Uses an attachment service owned by someone else instead (tests); it must outlive the model.
    void setAttachmentService(AttachmentService *service);

    // ---- state -----------------------------------------------------------------------------------------
    const std::optional<UnifiedMailItem> &item() const { return m_item; }
    bool hasItem() const { return m_item.has_value(); }
    QString subject() const;
    QString senderLabel() const;
    QString senderEmail() const;
    QString senderSuffix() const;
    QString senderInitial() const;
    QString fullDate() const;
    QString recipientLine() const;
    ReadingAttachmentListModel *attachments() { return &m_attachments; }
    int attachmentCount() const { return m_attachments.rowCount(); }
    QString attachmentLinkText() const;
    QString attachmentsTitle() const;
    bool unsubscribeAvailable() const { return !unsubscribeTarget().isEmpty(); }
    QString unsubscribeTarget() const;
    bool hasHtml() const { return m_hasHtml; }
    QString html() const { return m_body.html; }
    QString plainText() const { return m_body.plainText; }
    QString messageKey() const { return m_body.key; }
    MailHtmlReaderModel *reader() { return &m_reader; }
    bool isFlagged() const;
    bool isDrafts() const;
    bool opening() const { return m_opening; }
    bool bodyLoading() const;
    bool readerDetailsExpanded() const { return m_detailsExpanded; }
    bool readerHeaderHidden() const { return m_autoHide.hidden(); }
    double readerHeaderHeight() const { return m_autoHide.headerHeight(); }
    double lastReaderOffset() const { return m_autoHide.lastOffset(); }
    QString accountColor() const;
    QString accountEmail() const;
    QString avatarBaseUrl() const { return m_avatarBaseUrl; }
    bool blockRemoteImages() const { return m_blockRemoteImages; }
    bool blockTrackingPixels() const { return m_blockTrackingPixels; }
    bool confirmExternalLinks() const { return m_confirmExternalLinks; }
    QString saveDialogTitle() const;
    static QUrl saveFolder();
    bool albanian() const { return m_albanian; }
    void setAlbanian(bool albanian);
    const QSet<QString> &busyAttachmentKeys() const { return m_busyKeys; }

    // ---- commands from the pane ------------------------------------------------------------------------
    // The reader's scroll offset: header auto-hide.
    Q_INVOKABLE void onReaderScroll(double offset);
    Q_INVOKABLE void toggleDetails();
    Q_INVOKABLE void expandDetails();
    // The header's rendered height, measured after each frame.
    Q_INVOKABLE void setHeaderHeight(double height);
    // archive, delete, unread, flag, reply, replyAll, forward, editDraft, unsubscribe: answered by the
    // screen.
    Q_INVOKABLE void requestAction(const QString &name);
    // The sender menu's first, disabled line: the name, a line feed and the address; just the address when
    // the name is empty or the same.
    Q_INVOKABLE QString addressMenuTitle() const;
    // Puts the sender's address on the clipboard and says so.
    Q_INVOKABLE void copySenderAddress();
    // Whether the attachment's security report blocks it (the pane asks before any action), its reasons and
    // the sentence naming what opening it risks.
    Q_INVOKABLE bool attachmentBlocked(int index) const;
    Q_INVOKABLE QStringList attachmentReasons(int index) const;
    Q_INVOKABLE QString attachmentRiskWarning(int index) const;
    Q_INVOKABLE QString attachmentName(int index) const;
    // An attachment action ("preview", "open", "save") from the pane. A blocked attachment the user has not
    // confirmed for this message asks first (attachmentConfirmationNeeded); a save asks where
    // (saveLocationNeeded); the rest runs at once.
    Q_INVOKABLE void requestAttachmentAction(int index, const QString &action);
    // The user chose Continue in the warning: the attachment counts as confirmed while this message is open.
    Q_INVOKABLE void confirmAttachmentAction(int index, const QString &action);
    // The cleaned file name the save dialog proposes.
    Q_INVOKABLE QString suggestedFileName(int index) const;
    // Resolves the bytes and emits previewReady.
    Q_INVOKABLE void previewAttachment(int index);
    Q_INVOKABLE void openAttachment(int index);
    // fileUrl: the save dialog's choice; empty when it was cancelled.
    Q_INVOKABLE void saveAttachment(int index, const QUrl &fileUrl = QUrl());
    Q_INVOKABLE QString formatBytes(qint64 size) const;

    // The coroutines behind the commands (awaitable in tests).
    QCoro::Task<void> _previewAttachment(int index);
    QCoro::Task<void> _openAttachment(int index);
    QCoro::Task<void> _saveAttachment(int index, QString path);

signals:
    void hasItemChanged();
    void headerChanged();
    void bodyChanged();
    void flaggedChanged();
    void draftsChanged();
    void openingChanged();
    void avatarBaseUrlChanged();
    void privacyChanged();
    void languageChanged();
    // Details, header hidden and header height: the per-message reader state, apart from the message's
    // texts so that scrolling and measuring do not re-evaluate everything else.
    void readerStateChanged();
    // A short message at the bottom of the screen.
    void snack(const QString &text);
    void actionRequested(const QString &name);
    // {index, fileName, kind: "image" | "pdf" | "text", source (file URL), text, documentId}
    void previewReady(const QVariantMap &preview);
    // The pane shows the warning of a blocked attachment before the action.
    void attachmentConfirmationNeeded(int index, const QString &action);
    // The pane shows the save dialog for the attachment.
    void saveLocationNeeded(int index);

private:
    enum class Action { preview, open, save };
    QCoro::Task<void> _runAttachmentAction(int index, Action action, QString path);
    void _proceedAttachmentAction(int index, const QString &action);
    bool _riskAccepted(const MailAttachmentItem &attachment) const;
    // What the topics' signals compare: the pane's values before and after a change.
    struct Shown {
        bool hasItem = false;
        QStringList header;
        MailReaderMessage body;
        bool hasHtml = false;
        bool flagged = false;
        bool drafts = false;
        bool bodyLoading = false;
    };
    Shown _shown() const;
    // Emits the signal of every topic whose values differ from `before`, and hands a new body to the reader.
    void _emitChanges(const Shown &before);

    std::optional<UnifiedMailItem> m_item;
    MailReaderMessage m_body; // what the reader shows of m_item
    bool m_hasHtml = false;
    std::optional<QString> m_readerMessageKey;
    bool m_detailsExpanded = false;
    HeaderAutoHide m_autoHide;
    bool m_opening = false;
    bool m_isDrafts = false;
    bool m_blockRemoteImages = false;
    bool m_blockTrackingPixels = true;
    bool m_confirmExternalLinks = true;
    bool m_albanian = false;
    QString m_avatarBaseUrl;
    ReadingAttachmentListModel m_attachments;
    MailHtmlReaderModel m_reader;
    QSet<QString> m_busyKeys;
    QSet<QString> m_acceptedRisks; // action keys of blocked attachments of this message the user confirmed
    std::unique_ptr<AttachmentCacheManager> m_ownCache;
    std::unique_ptr<AttachmentService> m_ownService;
    AttachmentService *m_service = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
