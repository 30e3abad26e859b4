#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>

#include <optional>

// The listening side of the scripted server: plain TCP, or implicit TLS with a given certificate.
class ScriptedTcpServer : public QTcpServer {
public:
    using QTcpServer::QTcpServer;
    void setTls(const QSslConfiguration &configuration) { m_tls = configuration; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    std::optional<QSslConfiguration> m_tls;
};

// A hostile IMAP server on 127.0.0.1, port 0, for what a real server will not do. It sends a greeting,
// then answers each command by its name (upper case), or by its name and first argument ("STATUS Drafts",
// quotes removed) when that is scripted, from a script: the untagged lines to send, then
// "<tag> OK"; an answer "HANG" sends nothing, "DROP" closes the connection, "PARTIAL:<bytes>" sends the
// bytes and closes, "NO:<text>" refuses the command ("<tag> NO <text>"; an APPEND is refused before its
// message is sent). A close is a real one: the socket is shut down and aborted at once, so that a client
// blocked in a read sees the end of the stream. Unscripted commands get "<tag> OK". Records every command
// it received. With a TLS configuration it speaks implicit TLS (as on port 993). A new connection takes
// over from the previous one, whose commands are then ignored.
class ScriptedImapServer : public QObject {
    Q_OBJECT

public:
    explicit ScriptedImapServer(QByteArray greeting, QObject *parent = nullptr);
    ScriptedImapServer(QByteArray greeting, const QSslConfiguration &tls, QObject *parent = nullptr);

    void script(const QByteArray &command, const QByteArray &answer) { m_script.insert(command, answer); }
    quint16 port() const { return m_server.serverPort(); }
    QList<QByteArray> commands() const { return m_commands; }
    bool clientConnected() const { return m_client && m_client->state() == QAbstractSocket::ConnectedState; }
    bool sawConnection() const { return m_sawConnection; }
    // The client closed its side (or the connection was closed here).
    bool connectionClosed() const { return m_sawConnection && !clientConnected(); }

private:
    void _accept();
    void _read();
    void _close();

    ScriptedTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QByteArray m_greeting;
    QByteArray m_buffer;
    QHash<QByteArray, QByteArray> m_script;
    QList<QByteArray> m_commands;
    bool m_sawConnection = false;
};
