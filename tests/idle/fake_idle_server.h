#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// A scripted plain-text IMAP server on loopback for the IDLE connection: it answers CAPABILITY, LOGIN,
// SELECT (3 messages), IDLE/DONE, NOOP and LOGOUT, and lets the test push untagged lines to the client
// waiting in IDLE or drop every connection.
class FakeIdleServer {
public:
    FakeIdleServer();
    quint16 port() const { return m_server.serverPort(); }

    int connections() const { return m_connections; }
    // Commands seen, as "<COMMAND>" words (DONE included), across all connections.
    QList<QByteArray> commands() const { return m_commands; }
    bool idling() const;
    // Client connections the client side has not closed yet.
    int openClients() const;
    // Sends untagged lines to every client (without "\r\n").
    void push(const QByteArray &line);
    // Aborts every client connection.
    void dropClients();
    // Accept connections but never answer them.
    void setSilent(bool silent) { m_silent = silent; }

private:
    void _accept();
    void _read(QTcpSocket *socket);
    void _answer(QTcpSocket *socket, const QByteArray &line);

    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_clients;
    QList<QByteArray> m_commands;
    QByteArray m_idleTag;
    int m_connections = 0;
    bool m_silent = false;
};
