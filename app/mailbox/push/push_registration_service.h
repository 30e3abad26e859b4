#pragma once

#include <QCoroTask>
#include <QString>

class QNetworkAccessManager;

// Registers this device for server-sent push with the provider. On the desktop there is no push channel:
// the service keeps its endpoint (the provisioning API's base URL without a trailing "/") and its HTTP client
// and sends nothing; new mail is found by background sync and IMAP IDLE.
class PushRegistrationService {
public:
    // http may be null; it is never used on this platform.
    PushRegistrationService(QString apiBaseUrl, QNetworkAccessManager *http);

    const QString &baseUrl() const { return m_baseUrl; }
    // One registration step; completes at once.
    QCoro::Task<void> registerDevice(bool force);
    int steps() const { return m_steps; }

private:
    QString m_baseUrl;
    QNetworkAccessManager *m_http;
    int m_steps = 0;
};
