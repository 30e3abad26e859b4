#include "foundation/http_exchange.h"

#include "foundation/api_network_error.h"
#include "foundation/log.h"

#include <QCoroNetworkReply>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QTimer>

#include <memory>

HttpExchange::HttpExchange(QNetworkAccessManager &network, const QString &extraCaFile)
    : m_network(network), m_ssl(QSslConfiguration::defaultConfiguration())
{
    if (extraCaFile.isEmpty())
        return;
    const QList<QSslCertificate> extra = QSslCertificate::fromPath(extraCaFile, QSsl::Pem);
    if (extra.isEmpty())
        logLine("vontari.api", QStringLiteral("no certificate could be read from ") + extraCaFile);
    m_ssl.addCaCertificates(extra);
}

QCoro::Task<HttpResponse> HttpExchange::get(QUrl url, Headers headers, int timeoutMs)
{
    return send("GET", std::move(url), std::move(headers), {}, timeoutMs);
}

QCoro::Task<HttpResponse> HttpExchange::post(QUrl url, Headers headers, QByteArray body, int timeoutMs)
{
    return send("POST", std::move(url), std::move(headers), std::move(body), timeoutMs);
}

QCoro::Task<HttpResponse> HttpExchange::send(QByteArray verb, QUrl url, Headers headers, QByteArray body,
                                             int timeoutMs)
{
    QNetworkRequest request(url);
    request.setSslConfiguration(m_ssl);
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);

    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        m_network.sendCustomRequest(request, verb, body), [](QNetworkReply *r) { r->deleteLater(); });
    bool tooLarge = false;
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                     [raw = reply.get(), &tooLarge](qint64 received, qint64) {
                         if (received > kMaxBodyBytes) {
                             tooLarge = true;
                             raw->abort();
                         }
                     });
    // The transfer time-out above only counts silence; this bounds the whole exchange, so a server that
    // answers a byte at a time cannot hold the caller (the start-up waits for the settings) past the limit.
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, reply.get(), &QNetworkReply::abort);
    limit.start(timeoutMs);
    co_await qCoro(reply.get()).waitForFinished();
    limit.stop();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (tooLarge)
        co_return HttpResponse{status.isValid() ? status.toInt() : 200, QByteArray()};
    // Connection, proxy and time-out errors (codes below 200) also come after a status line was read: the
    // answer is incomplete then. HTTP error statuses are answers and are decoded by the caller.
    const bool transportFailed = reply->error() != QNetworkReply::NoError && reply->error() < 200;
    if (!status.isValid() || transportFailed)
        throw ApiNetworkError(reply->errorString());
    co_return HttpResponse{status.toInt(), reply->readAll()};
}
