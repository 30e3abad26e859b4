#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// A hostile IMAP server on 127.0.0.1, port 0, for what a real server will not do. It sends a greeting,
// then answers each command by its name (upper case) from a script: the untagged lines to send, then
// "<tag> OK"; an answer "HANG" sends nothing, "DROP" closes the connection, "PARTIAL:<bytes>" sends the
// bytes and closes. Unscripted commands get "<tag> OK". Records every command it received.
class ScriptedImapServer : public QObject {
    Q_OBJECT

public:
    explicit ScriptedImapServer(QByteArray greeting, QObject *parent = nullptr);

    void script(const QByteArray &command, const QByteArray &answer) { m_script.insert(command, answer); }
    quint16 port() const { return m_server.serverPort(); }
    QList<QByteArray> commands() const { return m_commands; }
    bool clientConnected() const { return m_client && m_client->state() == QAbstractSocket::ConnectedState; }
    bool sawConnection() const { return m_sawConnection; }

private:
    void _accept();
    void _read();

    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QByteArray m_greeting;
    QByteArray m_buffer;
    QHash<QByteArray, QByteArray> m_script;
    QList<QByteArray> m_commands;
    bool m_sawConnection = false;
};
