/*
 * Runs a one-client scripted IMAP peer. ScriptedTcpServer can wrap each accepted descriptor in
 * server-side TLS. _accept() makes the newest connection the current client and greets it, and
 * _read() splits its input into CRLF lines and answers each from m_script. _close() tears the
 * current client down. Sockets from earlier connections stay connected to _read(), which only
 * drains them.
 */
#include "support/scripted_imap_server.h"

#include <QSslSocket>

#include <sys/socket.h>

void ScriptedTcpServer::incomingConnection(qintptr descriptor)
{
    if (!m_tls) {
        QTcpServer::incomingConnection(descriptor);
        return;
    }
    auto *socket = new QSslSocket(this);
    // On failure the connection is dropped and nothing is queued as pending.
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    socket->setSslConfiguration(*m_tls);
    // Queued right after the handshake starts, so nextPendingConnection() returns the QSslSocket
    // before encryption is done.
    socket->startServerEncryption();
    addPendingConnection(socket);
}

ScriptedImapServer::ScriptedImapServer(QByteArray greeting, QObject *parent)
    : QObject(parent), m_greeting(std::move(greeting))
{
    connect(&m_server, &QTcpServer::newConnection, this, &ScriptedImapServer::_accept);
    m_server.listen(QHostAddress::LocalHost, 0);
}

ScriptedImapServer::ScriptedImapServer(QByteArray greeting, const QSslConfiguration &tls, QObject *parent)
    : QObject(parent), m_greeting(std::move(greeting))
{
    // Set before listen() so every connection, the first one included, is wrapped in TLS.
    m_server.setTls(tls);
    connect(&m_server, &QTcpServer::newConnection, this, &ScriptedImapServer::_accept);
    m_server.listen(QHostAddress::LocalHost, 0);
}

void ScriptedImapServer::_accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // A newer connection replaces the current client without closing the older one.
        m_client = socket;
        m_buffer.clear();
        m_sawConnection = true;
        connect(socket, &QTcpSocket::readyRead, this, &ScriptedImapServer::_read);
        // A TLS socket keeps the greeting until its handshake is done.
        socket->write(m_greeting);
    }
}

void ScriptedImapServer::_close()
{
    if (!m_client)
        return;
    // m_client is cleared first, so data arriving later on this socket is drained and ignored by
    // _read().
    QTcpSocket *socket = m_client;
    m_client = nullptr;
    socket->flush();
    // Shut the socket down before closing it: the client gets the bytes sent so far and then the end of
    // the stream at once, even while it waits in select() for more.
    if (socket->socketDescriptor() >= 0)
        ::shutdown(static_cast<int>(socket->socketDescriptor()), SHUT_RDWR);
    socket->abort();
    socket->deleteLater();
}

void ScriptedImapServer::_read()
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    if (socket && socket != m_client) {
        socket->readAll(); // an earlier connection the client gave up on
        return;
    }
    if (!m_client)
        return;
    m_buffer += m_client->readAll();
    qsizetype end;
    // Example: "a1 UID FETCH 1:* (FLAGS)" gives command "UID FETCH" and argument "1:*". "a2 STATUS
    // "Drafts" (MESSAGES)" gives "Drafts" once the quotes are removed. A partial line waits in
    // m_buffer for more input.
    while (m_client && (end = m_buffer.indexOf("\r\n")) >= 0) {
        const QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 2);
        const QList<QByteArray> words = line.split(' ');
        const QByteArray tag = words.value(0);
        QByteArray command = words.value(1).toUpper();
        if (command == "UID")
            command += ' ' + words.value(2).toUpper();
        m_commands << command;
        QByteArray argument = words.value(command.startsWith("UID ") ? 3 : 2);
        if (argument.size() > 1 && argument.startsWith('"') && argument.endsWith('"'))
            argument = argument.mid(1, argument.size() - 2);
        // The command-and-argument key wins over the command alone. With neither scripted, the
        // answer is empty and only the tagged OK goes out.
        const QByteArray answer = m_script.value(command + ' ' + argument, m_script.value(command));
        // A hung command sends nothing, but the lines after it are still answered.
        if (answer == "HANG")
            continue;
        if (answer == "DROP") {
            _close();
            return;
        }
        if (answer.startsWith("PARTIAL:")) {
            m_client->write(answer.mid(8));
            _close();
            return;
        }
        if (answer.startsWith("NO:")) {
            m_client->write(tag + " NO " + answer.mid(3) + "\r\n");
            continue;
        }
        m_client->write(answer);
        m_client->write(tag + " OK done\r\n");
        // After LOGOUT the reply is written before the socket disconnects.
        if (command == "LOGOUT")
            m_client->disconnectFromHost();
    }
}
