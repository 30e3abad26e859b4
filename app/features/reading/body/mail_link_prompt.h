#pragma once

#include "mail_link_anchors.h"
#include "mail_link_opener.h"

#include <QObject>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantMap>

// The way of a click on a link of a message body out of the program. While confirmExternalLinks is on
// (the stored privacy preference, on by default) a link that may leave asks first: asking turns true with
// the destination as the user is to see it and, when the link's visible text names another site, a
// warning; confirm() opens it, cancel() drops it. With the preference off it opens at once. Links of other
// schemes are ignored. A link that cannot be opened is logged and reported through openFailed with a
// short text in the user's language. One per reader; the reader model owns it.
class MailLinkPrompt : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The reader model owns its link prompt.")
    Q_PROPERTY(bool confirmExternalLinks READ confirmExternalLinks WRITE setConfirmExternalLinks NOTIFY
                   inputsChanged)
    Q_PROPERTY(bool albanian READ albanian WRITE setAlbanian NOTIFY inputsChanged)
    Q_PROPERTY(bool asking READ asking NOTIFY questionChanged)
    Q_PROPERTY(QString destination READ destination NOTIFY questionChanged)
    Q_PROPERTY(bool hostWarning READ hostWarning NOTIFY questionChanged)
    Q_PROPERTY(QString warningText READ warningText NOTIFY questionChanged)
    // title, lead, open, cancel
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY inputsChanged)
public:
    explicit MailLinkPrompt(QObject *parent = nullptr);

    bool confirmExternalLinks() const { return m_confirm; }
    void setConfirmExternalLinks(bool confirm);
    bool albanian() const { return m_albanian; }
    void setAlbanian(bool albanian);
    bool asking() const { return !m_pending.isEmpty(); }
    QUrl pendingUrl() const { return m_pending; }
    QString destination() const { return m_destination; }
    bool hostWarning() const { return !m_textHost.isEmpty(); }
    QString warningText() const;
    QVariantMap texts() const;

    MailLinkOpener &opener() { return m_opener; }
    // The links of the native rendering with their texts (a click there reports the address only).
    void setNativeAnchors(const QList<MailLinkAnchor> &anchors) { m_anchors = anchors; }

    // A click on a link with the text the user saw on it.
    Q_INVOKABLE void activate(const QUrl &url, const QString &visibleText = QString());
    // A click in the native rendering: the text is looked up among its links.
    Q_INVOKABLE void activateNative(const QString &href);
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancel();
    // Opens url now: true when it was handed over. A failure is logged and reported through openFailed;
    // a link of another scheme is ignored silently.
    bool open(const QUrl &url);

signals:
    void inputsChanged();
    void questionChanged();
    void openFailed(const QString &message);

private:
    void _ask(const QUrl &url, const QString &visibleText);
    void _clear();

    bool m_confirm = true;
    bool m_albanian = false;
    QUrl m_pending;
    QString m_destination;
    QString m_textHost;        // the host the visible text names, when it is another site
    QString m_destinationHost; // the host the link goes to
    QList<MailLinkAnchor> m_anchors;
    MailLinkOpener m_opener;
};
