#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWebEngineProfile>
#include <QUrl>
#include <QVariant>

class MailRequestInterceptor;

// The C++ side of MailHtmlView: a private off-the-record profile whose interceptor lets nothing out but
// the document (and images over http/https once allowed), the navigation rule, the scripts that run in
// the application's isolated world and the channel their messages come back on. Page JavaScript stays
// off; the scripts report through console lines that start with a random per-view tag, which page
// content can neither read nor (with scripts off) write.
class MailHtmlViewController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWebEngineProfile *profile READ profile CONSTANT)
    Q_PROPERTY(bool allowRemoteImages READ allowRemoteImages WRITE setAllowRemoteImages NOTIFY
                   allowRemoteImagesChanged)
    Q_PROPERTY(int blockedRequests READ blockedRequests NOTIFY requestBlocked)
public:
    explicit MailHtmlViewController(QObject *parent = nullptr);
    ~MailHtmlViewController() override;

    // Created on first use: the logic around it works without a web engine.
    QQuickWebEngineProfile *profile();
    bool allowRemoteImages() const;
    void setAllowRemoteImages(bool allow);
    int blockedRequests() const;

    // Documents the view cannot take as a string (the engine's limit on an in-memory document).
    Q_INVOKABLE static bool fitsView(const QString &document);
    // Called right before the document is loaded: the next main-frame data: navigation is that load.
    Q_INVOKABLE void expectDocumentLoad() { m_expectingLoad = true; }
    // Whether a navigation may go ahead. Only the document load does; a link click that got this far is
    // handed on as a link.
    Q_INVOKABLE bool acceptNavigation(const QUrl &url, bool linkClicked, bool mainFrame);

    Q_INVOKABLE QString linkAndScrollScript() const;
    Q_INVOKABLE static QString insetScript(qreal topInset);
    Q_INVOKABLE static QString fitScript();

    // A console line of the page: a message of the isolated-world scripts when it carries this view's tag.
    Q_INVOKABLE void handleConsoleMessage(const QString &message);
    // One message of the link-and-scroll script: {scroll: number} or {url: text, text: the link's visible
    // text}, or a bare value (a link without text).
    Q_INVOKABLE void handleMessage(const QVariant &message);
    Q_INVOKABLE static void logFailure(const QString &error);
    // A script dialog (alert, confirm, prompt) was asked for and refused: page content ran.
    Q_INVOKABLE void refuseDialog() { emit dialogRefused(); }

signals:
    void allowRemoteImagesChanged();
    void scrolled(qreal offset);
    // A link click with the text the user saw on the link (empty when unknown).
    void linkActivated(const QUrl &url, const QString &text);
    void requestBlocked(const QUrl &url);
    void requestAllowed(const QUrl &url);
    // A console line that is not one of ours: page content managed to run or the engine complained.
    void foreignConsoleMessage(const QString &message);
    void dialogRefused();

private:
    QPointer<QQuickWebEngineProfile> m_profile;
    QPointer<MailRequestInterceptor> m_interceptor;
    QString m_tag;
    bool m_allowRemoteImages = false;
    bool m_expectingLoad = false;
};
