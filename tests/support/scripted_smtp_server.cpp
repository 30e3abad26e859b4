/*
 * Runs a one-client scripted SMTP peer. _accept() aborts any current client, resets the
 * per-connection state and greets. _read() walks the input as command lines, or, after a 354 to
 * DATA, as message text up to the lone dot. _answer() looks up each reply in m_script with a
 * fallback per verb. _close() ends the current client and clears m_client, which stops the _read()
 * loop.
 */
#include "support/scripted_smtp_server.h"

#include <sys/socket.h>

ScriptedSmtpServer::ScriptedSmtpServer(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &ScriptedSmtpServer::_accept);
    m_server.listen(QHostAddress::LocalHost, 0);
}

void ScriptedSmtpServer::_accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // Only one client is served: an older one is aborted as soon as a new one arrives.
        if (m_client)
            m_client->abort();
        m_client = socket;
        m_buffer.clear();
        m_inData = false;
        m_sawConnection = true;
        connect(socket, &QTcpSocket::readyRead, this, &ScriptedSmtpServer::_read);
        // A greeting of "HANG" leaves the client waiting for the banner.
        if (m_greeting != "HANG")
            socket->write(m_greeting);
    }
}

void ScriptedSmtpServer::_close()
{
    if (!m_client)
        return;
    QTcpSocket *socket = m_client;
    m_client = nullptr;
    socket->flush();
    // Shut down first: a client blocked in a read or a write sees the end of the stream at once.
    if (socket->socketDescriptor() >= 0)
        ::shutdown(static_cast<int>(socket->socketDescriptor()), SHUT_RDWR);
    socket->abort();
    socket->deleteLater();
}

void ScriptedSmtpServer::_answer(const QByteArray &key, const QByteArray &fallback)
{
    const QByteArray answer = m_script.value(key, fallback);
    if (answer == "HANG")
        return;
    if (answer == "DROP") {
        _close();
        return;
    }
    // Example: a scripted "550 no" is sent as "550 no\r\n".
    m_client->write(answer.endsWith("\r\n") ? answer : answer + "\r\n");
}

void ScriptedSmtpServer::_read()
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    // Data from an aborted or closed connection is read and discarded.
    if (!m_client || socket != m_client) {
        if (socket)
            socket->readAll();
        return;
    }
    m_buffer += m_client->readAll();
    while (m_client) {
        if (m_inData) {
            const qsizetype end = m_buffer.indexOf("\r\n.\r\n");
            // Counts this message's bytes so far, stopping at the end marker when it is in.
            // Example: with 6 bytes stored, 5 buffered and no marker, a limit of 10 closes the
            // connection at 11.
            const qint64 arrived = m_message.size() + (end >= 0 ? end : m_buffer.size());
            if (m_dropAfter >= 0 && arrived >= m_dropAfter) {
                _close();
                return;
            }
            if (end < 0) {
                // Keep the last bytes: the end marker may be split between reads.
                const qsizetype keep = std::min<qsizetype>(4, m_buffer.size());
                // At most 4 bytes are held back, since the 5-byte marker cannot fit whole in
                // fewer.
                m_message += m_buffer.left(m_buffer.size() - keep);
                m_buffer.remove(0, m_buffer.size() - keep);
                return;
            }
            // Example: a buffer "Hi\r\n.\r\n" has the marker at 2. The message becomes "Hi\r\n",
            // keeping its final CRLF, and 7 bytes leave the buffer.
            m_message += m_buffer.left(end + 2);
            m_buffer.remove(0, end + 5);
            m_messages << m_message;
            m_message.clear();
            m_inData = false;
            _answer(".", "250 2.0.0 queued");
            continue;
        }
        const qsizetype end = m_buffer.indexOf("\r\n");
        if (end < 0)
            return;
        const QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 2);
        m_commands << line;
        const QByteArray verb = line.split(' ').first().toUpper();
        QByteArray key = verb;
        if (verb == "RCPT" || verb == "MAIL") {
            const qsizetype colon = line.indexOf(':');
            key = verb + ' ' + line.mid(colon + 1).split(' ').first();
        }
        if (verb == "EHLO") {
            QByteArray reply = "250-scripted\r\n";
            for (qsizetype i = 0; i < m_extensions.size(); ++i)
                reply += (i + 1 < m_extensions.size() ? "250-" : "250 ") + m_extensions.at(i) + "\r\n";
            if (m_extensions.isEmpty())
                reply = "250 scripted\r\n";
            _answer(key, reply);
        } else if (verb == "DATA") {
            const QByteArray answer = m_script.value(key, "354 go ahead");
            _answer(key, answer);
            // Only a 354 starts message mode; a scripted refusal, HANG or DROP leaves the next
            // lines read as commands.
            m_inData = answer.startsWith("354");
        } else if (verb == "QUIT") {
            _answer(key, "221 bye");
            // Closing after the answer ends the connection even when QUIT is scripted otherwise;
            // after a DROP there is nothing left to close.
            _close();
        } else if (verb == "AUTH") {
            _answer(key, "235 2.7.0 accepted");
        } else {
            // Other verbs use the verb-and-argument key only when it is scripted, and the verb
            // alone otherwise.
            _answer(m_script.contains(key) ? key : verb, "250 ok");
        }
    }
}
