/*
 * A test IMAP server: each new client gets the fixed greeting, and `_read` then answers every
 * complete CRLF-terminated line from the script map. The line's tag is echoed in the completion.
 */
#include "scripted_imap_server.h"

ScriptedImapServer::ScriptedImapServer(QByteArray greeting, QObject *parent)
    : QObject(parent), m_greeting(std::move(greeting))
{
    connect(&m_server, &QTcpServer::newConnection, this, &ScriptedImapServer::_accept);
    m_server.listen(QHostAddress::LocalHost, 0);
}

void ScriptedImapServer::_accept()
{
    // All pending connections are drained. Each new client replaces `m_client`, so only the latest
    // socket is answered by `_read`.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        m_client = socket;
        m_sawConnection = true;
        connect(socket, &QTcpSocket::readyRead, this, &ScriptedImapServer::_read);
        socket->write(m_greeting);
    }
}

void ScriptedImapServer::_read()
{
    if (!m_client)
        return;
    // Bytes are buffered because a command line can arrive split across several reads.
    m_buffer += m_client->readAll();
    qsizetype end;
    while (m_client && (end = m_buffer.indexOf("\r\n")) >= 0) {
        const QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 2);
        const QList<QByteArray> words = line.split(' ');
        const QByteArray tag = words.value(0);
        QByteArray command = words.value(1).toUpper();
        // Two-word UID commands form one key, e.g. "a5 uid fetch 1:*" gives "UID FETCH".
        if (command == "UID")
            command += ' ' + words.value(2).toUpper();
        m_commands << command;
        // An unscripted command has an empty answer, so only the tagged OK is sent.
        const QByteArray answer = m_script.value(command);
        if (answer == "HANG")
            continue;
        if (answer == "DROP") {
            m_client->disconnectFromHost();
            return;
        }
        // mid(8) skips the eight characters of "PARTIAL:".
        if (answer.startsWith("PARTIAL:")) {
            m_client->write(answer.mid(8));
            m_client->flush();
            m_client->disconnectFromHost();
            return;
        }
        m_client->write(answer);
        m_client->write(tag + " OK done\r\n");
        if (command == "LOGOUT")
            m_client->disconnectFromHost();
    }
}
