#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QTcpServer>
#include <QTcpSocket>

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

    // A server that accepts and never answers on its own: every request without a scripted response is
    // held open, unanswered, until the test answers or drops it (instead of the default 404).
    void holdUnscripted(bool hold) { m_holdUnscripted = hold; }
    // Requests held open right now, and held requests whose client gave up (closed the connection).
    int held() const;
    int abandoned() const { return m_abandoned; }
    // Answers every request held so far with `response`; drops them without an answer.
    void answerHeld(const Response &response);
    void dropHeld();

signals:
    void requestReceived();

private:
    void serve(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Response &response);
    QList<QTcpSocket *> takeHeld();

    QTcpServer m_server;
    QQueue<Response> m_responses;
    bool m_holdUnscripted = false;
    QList<QPointer<QTcpSocket>> m_held;
    int m_abandoned = 0;
};
