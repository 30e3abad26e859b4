#pragma once

#include <QWebEngineUrlRequestInterceptor>

// Installed on a message view's own profile: every request the page makes passes here and is blocked
// unless MailRequestPolicy allows it. Blocked requests are logged (scheme, host and kind only).
class MailRequestInterceptor : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void setAllowRemoteImages(bool allow) { m_allowRemoteImages = allow; }
    bool allowRemoteImages() const { return m_allowRemoteImages; }
    int blockedCount() const { return m_blocked; }

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

signals:
    void requestBlocked(const QUrl &url);
    void requestAllowed(const QUrl &url);

private:
    bool m_allowRemoteImages = false;
    int m_blocked = 0;
};
