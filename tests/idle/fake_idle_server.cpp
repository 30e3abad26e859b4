/*
 * Serves a scripted IMAP dialogue to test clients over loopback sockets. Each accepted socket is
 * greeted and then read line by line, and every complete line goes to _answer, which writes a
 * canned reply and records the command word in order. IDLE stores its tag until DONE closes it
 * with a tagged OK, so idling() tells whether a client is waiting. push writes to every live
 * client, and dropClients aborts them all and forgets the tag. Clients are held as QPointer, so
 * sockets already deleted are skipped.
 */
#include "fake_idle_server.h"

#include <QHostAddress>

FakeIdleServer::FakeIdleServer()
{
    // Port 0 lets the system pick a free port, which port() reads back, so parallel tests never
    // collide.
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { _accept(); });
}

bool FakeIdleServer::idling() const
{
    return !m_idleTag.isEmpty();
}

int FakeIdleServer::openClients() const
{
    int open = 0;
    for (const QPointer<QTcpSocket> &client : m_clients) {
        if (client && client->state() == QAbstractSocket::ConnectedState)
            ++open;
    }
    return open;
}

void FakeIdleServer::_accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        ++m_connections;
        m_clients << socket;
        // A silent connection is counted and kept but gets no greeting and no read handler, so the
        // client waits on it indefinitely.
        if (m_silent)
            continue;
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { _read(socket); });
        socket->write("* OK fake server ready\r\n");
    }
}

void FakeIdleServer::_read(QTcpSocket *socket)
{
    // Only complete lines are handled. A partial line stays buffered until a later readyRead.
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine().trimmed();
        _answer(socket, line);
    }
}

void FakeIdleServer::_answer(QTcpSocket *socket, const QByteArray &line)
{
    // DONE carries no tag, so it is checked before the line is split. The reply reuses the tag
    // that IDLE stored.
    if (line.toUpper() == "DONE") {
        m_commands << "DONE";
        socket->write(m_idleTag + " OK IDLE terminated\r\n");
        m_idleTag.clear();
        return;
    }
    const QList<QByteArray> words = line.split(' ');
    // value() gives an empty array for a missing word, so a line without a space yields an empty
    // command and a BAD reply.
    const QByteArray tag = words.value(0);
    const QByteArray command = words.value(1).toUpper();
    m_commands << command;
    if (command == "CAPABILITY") {
        socket->write("* CAPABILITY IMAP4rev1 IDLE\r\n" + tag + " OK done\r\n");
    } else if (command == "LOGIN") {
        socket->write(tag + " OK logged in\r\n");
    } else if (command == "SELECT") {
        socket->write("* FLAGS (\\Seen \\Flagged)\r\n* 3 EXISTS\r\n* 0 RECENT\r\n"
                      "* OK [UIDVALIDITY 7] ok\r\n* OK [UIDNEXT 4] ok\r\n" +
                      tag + " OK [READ-WRITE] selected\r\n");
    } else if (command == "IDLE") {
        m_idleTag = tag;
        socket->write("+ idling\r\n");
    } else if (command == "NOOP") {
        socket->write(tag + " OK done\r\n");
    } else if (command == "LOGOUT") {
        socket->write("* BYE bye\r\n" + tag + " OK done\r\n");
        socket->disconnectFromHost();
    } else {
        socket->write(tag + " BAD unknown\r\n");
    }
}

void FakeIdleServer::push(const QByteArray &line)
{
    for (const QPointer<QTcpSocket> &client : std::as_const(m_clients)) {
        if (client)
            client->write(line + "\r\n");
    }
}

void FakeIdleServer::dropClients()
{
    // The list is emptied before aborting, so connections accepted afterwards start a fresh list.
    const auto clients = std::exchange(m_clients, {});
    m_idleTag.clear();
    for (const QPointer<QTcpSocket> &client : clients) {
        if (client) {
            client->abort();
            client->deleteLater();
        }
    }
}
