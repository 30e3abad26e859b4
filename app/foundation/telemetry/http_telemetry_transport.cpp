#include "foundation/telemetry/http_telemetry_transport.h"

#include "foundation/api_network_error.h"

#include <QJsonDocument>

HttpTelemetryTransport::HttpTelemetryTransport(QString apiBaseUrl, QString extraCaFile, int timeoutMs)
    : m_baseUrl(std::move(apiBaseUrl)), m_timeoutMs(timeoutMs), m_http(m_network, extraCaFile)
{
    while (m_baseUrl.endsWith(QLatin1Char('/')))
        m_baseUrl.chop(1);
}

QUrl HttpTelemetryTransport::endpoint() const
{
    return QUrl(m_baseUrl + QStringLiteral("/api/telemetry/collect.php"));
}

QCoro::Task<void> HttpTelemetryTransport::send(TelemetryBatch batch)
{
    const QByteArray body = QJsonDocument(batch.toJson()).toJson(QJsonDocument::Compact);
    const HttpExchange::Headers headers = {{"content-type", "application/json"},
                                           {"accept", "application/json"}};
    HttpResponse response;
    try {
        response = co_await m_http.post(endpoint(), headers, body, m_timeoutMs);
    } catch (const ApiNetworkError &error) {
        throw TelemetryHttpError(QString::fromUtf8(error.what()), 0);
    }
    if (!response.isSuccess())
        throw TelemetryHttpError(QStringLiteral("Telemetry HTTP ") + QString::number(response.status),
                                 response.status);
}
