#include "mailbox/push/push_registration_service.h"

PushRegistrationService::PushRegistrationService(QString apiBaseUrl, QNetworkAccessManager *http)
    : m_baseUrl(std::move(apiBaseUrl)), m_http(http)
{
    while (m_baseUrl.endsWith(QLatin1Char('/')))
        m_baseUrl.chop(1);
}

QCoro::Task<void> PushRegistrationService::registerDevice(bool)
{
    // The seam where a push channel for this platform would register (endpoint, payload, badge).
    ++m_steps;
    co_return;
}
