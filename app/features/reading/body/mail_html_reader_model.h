#pragma once

#include "mail/protocol/records/mail_attachment_item.h"
#include "mail_link_prompt.h"
#include "mail_reader_message.h"
#include "mail_reader_theme_mode.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QVariantMap>

#include <optional>

// The logic of MailHtmlReader: its inputs for one message, the reader state (theme, remote images, plain
// text, large-message override) with its reset on a new message key, the processed body for the web view
// (the complete locked-down document) or the native renderer, and the reader's texts. Processing runs
// on a worker thread; a result that arrives after the inputs changed is dropped. The sanitised body is
// kept: only a new body or another image or tracking-pixel choice sanitises again; the theme, the
// language, the renderer and the reader's modes reuse it.
class MailHtmlReaderModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString html READ html WRITE setHtml NOTIFY htmlChanged)
    Q_PROPERTY(QString plainText READ plainText WRITE setPlainText NOTIFY plainTextChanged)
    Q_PROPERTY(QString messageKey READ messageKey WRITE setMessageKey NOTIFY messageKeyChanged)
    Q_PROPERTY(bool blockRemoteImages READ blockRemoteImages WRITE setBlockRemoteImages NOTIFY inputsChanged)
    Q_PROPERTY(
        bool blockTrackingPixels READ blockTrackingPixels WRITE setBlockTrackingPixels NOTIFY inputsChanged)
    Q_PROPERTY(bool useWebView READ useWebView WRITE setUseWebView NOTIFY inputsChanged)
    Q_PROPERTY(bool albanian READ albanian WRITE setAlbanian NOTIFY textsChanged)
    // Set when the web view failed: the native rendering is then needed as its fallback.
    Q_PROPERTY(bool webViewFailed READ webViewFailed WRITE setWebViewFailed NOTIFY inputsChanged)

    Q_PROPERTY(QString themeMode READ themeModeName WRITE setThemeModeName NOTIFY stateChanged)
    Q_PROPERTY(bool loadRemoteImages READ loadRemoteImages WRITE setLoadRemoteImages NOTIFY stateChanged)
    Q_PROPERTY(bool plainTextMode READ plainTextMode WRITE setPlainTextMode NOTIFY stateChanged)
    Q_PROPERTY(
        bool showFullLargeMessage READ showFullLargeMessage WRITE setShowFullLargeMessage NOTIFY stateChanged)

    Q_PROPERTY(bool hasRemoteImages READ hasRemoteImages NOTIFY htmlChanged)
    Q_PROPERTY(bool isLarge READ isLarge NOTIFY htmlChanged)
    Q_PROPERTY(bool showsLargeCard READ showsLargeCard NOTIFY stateChanged)
    Q_PROPERTY(QString webDocument READ webDocument NOTIFY contentChanged)
    Q_PROPERTY(QString nativeHtml READ nativeHtml NOTIFY contentChanged)
    Q_PROPERTY(bool processing READ processing NOTIFY processingChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    // Clicks on links of the body go here: it asks first while the preference is on.
    Q_PROPERTY(MailLinkPrompt *links READ links CONSTANT)
public:
    static constexpr qsizetype kLargeMessageUnits = 350000;

    explicit MailHtmlReaderModel(QObject *parent = nullptr);

    static bool isLargeMessage(const QString &html) { return html.size() > kLargeMessageUnits; }

    // The message to show, all of it at once: a new key resets the reader's choices.
    void setMessage(const MailReaderMessage &message);
    QString html() const { return m_html; }
    void setHtml(const QString &html);
    QString plainText() const { return m_plainText; }
    void setPlainText(const QString &text);
    QString messageKey() const { return m_messageKey; }
    void setMessageKey(const QString &key);
    QList<MailAttachmentItem> inlineResources() const { return m_inline; }
    void setInlineResources(const QList<MailAttachmentItem> &resources);
    bool blockRemoteImages() const { return m_blockRemoteImages; }
    void setBlockRemoteImages(bool block);
    bool blockTrackingPixels() const { return m_blockTrackingPixels; }
    void setBlockTrackingPixels(bool block);
    bool useWebView() const { return m_useWebView; }
    void setUseWebView(bool use);
    bool albanian() const { return m_albanian; }
    void setAlbanian(bool albanian);
    bool webViewFailed() const { return m_webViewFailed; }
    void setWebViewFailed(bool failed);

    MailReaderThemeMode themeMode() const { return m_theme; }
    void setThemeMode(MailReaderThemeMode mode);
    QString themeModeName() const { return mailReaderThemeModeName(m_theme); }
    void setThemeModeName(const QString &name);
    bool loadRemoteImages() const { return m_loadRemoteImages; }
    void setLoadRemoteImages(bool load);
    bool plainTextMode() const { return m_plainTextMode; }
    void setPlainTextMode(bool on);
    bool showFullLargeMessage() const { return m_showFull; }
    void setShowFullLargeMessage(bool on);

    bool hasRemoteImages() const { return m_hasRemoteImages; }
    bool isLarge() const { return isLargeMessage(m_html); }
    bool showsLargeCard() const { return !m_useWebView && !m_plainTextMode && isLarge() && !m_showFull; }
    QString webDocument() const { return m_webDocument; }
    QString nativeHtml() const { return m_nativeHtml; }
    bool processing() const { return m_processing; }
    QVariantMap texts() const;
    // How often a body went through the sanitiser, and how often a new web document or native rendering
    // came out of the processing (what the views then lay out again).
    int sanitiserRuns() const { return m_sanitiserRuns; }
    int contentUpdates() const { return m_contentUpdates; }

    // The compact toolbar's dark toggle: dark <-> original.
    Q_INVOKABLE void toggleDark();
    // Links of the body: http, https, mailto and tel leave through the opener at once; others are ignored.
    // A click asks first through links(); this is the step after it.
    Q_INVOKABLE bool _openLink(const QUrl &url) { return m_links.open(url); }
    MailLinkPrompt *links() { return &m_links; }
    MailLinkOpener &linkOpener() { return m_links.opener(); }

signals:
    void htmlChanged();
    void plainTextChanged();
    void messageKeyChanged();
    void inputsChanged();
    void stateChanged();
    void contentChanged();
    void processingChanged();
    void textsChanged();

private:
    // The sanitised body and what it was made from. The blocked-image placeholders are the only part in
    // the user's language: another language swaps them instead of sanitising again.
    struct Sanitised {
        quint64 htmlVersion = 0;
        bool removeTrackingPixels = true;
        bool loadRemoteImages = false;
        QString blockedImageText;
        QString result;
    };

    void _resetState();
    void _scheduleRefresh();
    QCoro::Task<> _refresh();

    QString m_html;
    quint64 m_htmlVersion = 0; // counts the bodies set, for the kept sanitised body
    QString m_plainText;
    QString m_messageKey;
    bool m_blockRemoteImages = false;
    bool m_blockTrackingPixels = true;
    QList<MailAttachmentItem> m_inline;
    bool m_useWebView = true;
    bool m_albanian = false;
    bool m_webViewFailed = false;

    MailReaderThemeMode m_theme = MailReaderThemeMode::original;
    bool m_loadRemoteImages = true;
    bool m_imagesChosen = false; // the user toggled remote images for this message
    bool m_plainTextMode = false;
    bool m_showFull = false;

    bool m_hasRemoteImages = false;
    QString m_webDocument;
    QString m_nativeHtml;
    bool m_processing = false;
    bool m_refreshQueued = false;
    quint64 m_generation = 0;
    std::optional<Sanitised> m_sanitised;
    int m_sanitiserRuns = 0;
    int m_contentUpdates = 0;
    MailLinkPrompt m_links;
};
