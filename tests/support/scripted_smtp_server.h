#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// A hostile SMTP server on 127.0.0.1, port 0 (plain TCP), for what a real submission server will not do.
// It greets, then answers each command by its verb (upper case: "EHLO", "AUTH", "MAIL", "RCPT", "DATA",
// "QUIT", ...) or by its verb and argument ("RCPT <a@b.c>", the text after "TO:" up to the first space),
// and the end of a message by ".". An answer is the reply text sent as it is (CRLF added when missing);
// "HANG" sends nothing, "DROP" closes the connection at once. Unscripted commands get a plain success
// (EHLO lists extensions(), DATA gets 354). closeDuringMessageAfter(n) closes the connection once n bytes
// of a message arrived. Records every command line and every message received whole.
class ScriptedSmtpServer : public QObject {
    Q_OBJECT

public:
    explicit ScriptedSmtpServer(QObject *parent = nullptr);

    void script(const QByteArray &key, const QByteArray &answer) { m_script.insert(key, answer); }
    void setGreeting(const QByteArray &greeting) { m_greeting = greeting; }
    // The EHLO keywords offered (default: AUTH PLAIN LOGIN, 8BITMIME).
    void setExtensions(const QList<QByteArray> &extensions) { m_extensions = extensions; }
    void closeDuringMessageAfter(qint64 bytes) { m_dropAfter = bytes; }

    quint16 port() const { return m_server.serverPort(); }
    QList<QByteArray> commands() const { return m_commands; }
    QList<QByteArray> messages() const { return m_messages; }
    bool sawConnection() const { return m_sawConnection; }

private:
    void _accept();
    void _read();
    void _answer(const QByteArray &key, const QByteArray &fallback);
    void _close();

    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QByteArray m_greeting = "220 scripted ESMTP\r\n";
    QList<QByteArray> m_extensions = {"AUTH PLAIN LOGIN", "8BITMIME"};
    QHash<QByteArray, QByteArray> m_script;
    QByteArray m_buffer;
    QByteArray m_message;
    bool m_inData = false;
    qint64 m_dropAfter = -1;
    QList<QByteArray> m_commands;
    QList<QByteArray> m_messages;
    bool m_sawConnection = false;
};
