/*
 * Serves loopback HTTP from a queue of scripted responses. serve() collects each socket's bytes
 * until one whole request is in, records it and emits requestReceived, then hands the next queued
 * response to answer(). When the queue is empty and holding is on, it parks the socket in m_held
 * instead. held(), takeHeld(), answerHeld() and dropHeld() work on that parked list later, so a
 * test decides when and how a waiting client is answered.
 */
#include "support/scripted_http_server.h"

#include <QTcpSocket>
#include <QTimer>

#include <utility>

ScriptedHttpServer::ScriptedHttpServer(QObject *parent) : QObject(parent)
{
    // Port 0 lets the system pick a free port, which baseUrl() reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            // Ownership passes to the server, so the raw socket pointers captured in the handlers
            // below refer to objects owned here.
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        }
    });
}

QString ScriptedHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void ScriptedHttpServer::serve(QTcpSocket *socket)
{
    // Bytes are kept in the socket's "buffer" property across readyRead calls, so a request split
    // over several reads is put together before it is parsed.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    socket->setProperty("buffer", buffer);
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    Request request;
    // Lines are split on LF and trimmed() drops the CR; a header name repeated later overwrites
    // the earlier value.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const int colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                   lines[i].mid(colon + 1).trimmed());
    }
    const int length = request.headers.value("content-length", "0").toInt();
    // Example: headers ending at index 40 with Content-Length 5 need 49 bytes, and fewer wait for
    // the next read. A missing or unparsable length counts as 0.
    if (buffer.size() < headerEnd + 4 + length)
        return; // wait for the rest of the body
    request.body = buffer.mid(headerEnd + 4, length);
    // Bytes past this body stay buffered as the start of a following request.
    socket->setProperty("buffer", buffer.mid(headerEnd + 4 + length));
    requests.append(request);
    emit requestReceived();

    // The request is recorded before this check, so held requests also appear in requests.
    if (m_responses.isEmpty() && m_holdUnscripted) {
        m_held.append(socket);
        // An abandon counts only while the socket is still held; sockets already taken by
        // takeHeld() are not counted when they close.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (m_held.removeAll(socket) > 0)
                ++m_abandoned;
        });
        return;
    }
    const Response response =
        m_responses.isEmpty() ? Response{404, "text/plain", "no scripted answer"} : m_responses.dequeue();
    answer(socket, response);
}

void ScriptedHttpServer::answer(QTcpSocket *socket, const Response &response)
{
    // A hang leaves the socket open and silent.
    if (response.hang)
        return;
    if (response.closeOnly) {
        socket->abort();
        return;
    }
    if (response.trickle) {
        socket->write(
            "HTTP/1.1 200 Scripted\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n");
        auto *drip = new QTimer(socket);
        connect(drip, &QTimer::timeout, socket, [socket] { socket->write(" "); });
        drip->start(100);
        return;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " Scripted\r\n";
    out += "Content-Type: " + response.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    // Connection: close plus disconnectFromHost() ends the connection once the buffered reply has
    // been written.
    out += "Connection: close\r\n\r\n";
    out += response.body;
    socket->write(out);
    socket->disconnectFromHost();
}

int ScriptedHttpServer::held() const
{
    int open = 0;
    // A QPointer turns null once its socket is destroyed, so only live sockets count.
    for (const QPointer<QTcpSocket> &socket : m_held)
        open += socket ? 1 : 0;
    return open;
}

QList<QTcpSocket *> ScriptedHttpServer::takeHeld()
{
    QList<QTcpSocket *> sockets;
    // std::exchange empties m_held before any answer, so a later disconnect of these sockets is
    // not counted as abandoned.
    for (const QPointer<QTcpSocket> &socket : std::exchange(m_held, {})) {
        if (socket)
            sockets << socket.data();
    }
    return sockets;
}

void ScriptedHttpServer::answerHeld(const Response &response)
{
    for (QTcpSocket *socket : takeHeld())
        answer(socket, response);
}

void ScriptedHttpServer::dropHeld()
{
    for (QTcpSocket *socket : takeHeld())
        socket->abort();
}
