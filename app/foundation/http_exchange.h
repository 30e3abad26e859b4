#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

// One HTTP answer: its status and body (status 0 never reaches callers: no answer throws ApiNetworkError).
struct HttpResponse {
    int status = 0;
    QByteArray body;
    bool isSuccess() const { return status >= 200 && status <= 299; }
};

// Sends one request with a time limit and a cap on the body size, trusting the system's certificate
// authorities plus an optional extra PEM file.
class HttpExchange {
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    static constexpr qint64 kMaxBodyBytes = 4 * 1024 * 1024;

    HttpExchange(QNetworkAccessManager &network, const QString &extraCaFile);

    // Throws ApiNetworkError when no HTTP answer arrives within `timeoutMs`.
    QCoro::Task<HttpResponse> get(QUrl url, Headers headers, int timeoutMs);
    QCoro::Task<HttpResponse> post(QUrl url, Headers headers, QByteArray body, int timeoutMs);

private:
    QCoro::Task<HttpResponse> send(QByteArray verb, QUrl url, Headers headers, QByteArray body,
                                   int timeoutMs);

    QNetworkAccessManager &m_network;
    QSslConfiguration m_ssl;
};
