#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QQueue>
#include <QTcpServer>

// A loopback HTTP/1.1 server for client tests: answers each request with the next scripted response
// (or misbehaves on purpose) and records what it received. Listens on an ephemeral port.
class ScriptedHttpServer : public QObject {
    Q_OBJECT
public:
    struct Response {
        int status = 200;
        QByteArray contentType = "application/json";
        QByteArray body;
        bool hang = false;      // never answer
        bool closeOnly = false; // close the connection without an answer
        bool trickle = false;   // the status line and headers, then one byte of the body every 100 ms
    };
    struct Request {
        QByteArray method;
        QByteArray target;                    // path and query
        QMap<QByteArray, QByteArray> headers; // names lower-cased
        QByteArray body;
    };

    explicit ScriptedHttpServer(QObject *parent = nullptr);

    QString baseUrl() const; // "http://127.0.0.1:PORT"
    void enqueue(Response response) { m_responses.enqueue(std::move(response)); }
    void enqueueJson(int status, const QByteArray &json) { enqueue({status, "application/json", json}); }
    QList<Request> requests;

signals:
    void requestReceived();

private:
    void serve(QTcpSocket *socket);

    QTcpServer m_server;
    QQueue<Response> m_responses;
};
