#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

// A byte relay on loopback in front of a real server, so that a test can cut every connection through
// it at once (the server "dropping" its clients) while new connections keep working.
class TcpRelay {
public:
    TcpRelay(const QString &targetHost, quint16 targetPort);
    quint16 port() const { return m_server.serverPort(); }
    int connections() const { return m_connections; }
    void dropAll();

private:
    void _accept();

    QString m_targetHost;
    quint16 m_targetPort;
    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_sockets;
    int m_connections = 0;
};
