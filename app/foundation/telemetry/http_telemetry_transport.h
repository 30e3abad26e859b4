#pragma once

#include "foundation/http_exchange.h"
#include "foundation/telemetry/telemetry_transport.h"

#include <QNetworkAccessManager>
#include <QString>

// Sends a batch as JSON by POST to the provider's "/api/telemetry/collect.php" (no authentication), with a
// 12-second limit.
class HttpTelemetryTransport : public TelemetryTransport {
public:
    static constexpr int kTimeoutMs = 12000;

    // `apiBaseUrl` without or with a trailing "/"; `extraCaFile` as for the API client.
    HttpTelemetryTransport(QString apiBaseUrl, QString extraCaFile, int timeoutMs = kTimeoutMs);

    QCoro::Task<void> send(TelemetryBatch batch) override;
    QUrl endpoint() const;

private:
    QString m_baseUrl;
    int m_timeoutMs;
    QNetworkAccessManager m_network;
    HttpExchange m_http;
};
