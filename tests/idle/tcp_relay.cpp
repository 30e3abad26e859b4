/*
 * Forwards bytes both ways between each loopback client and a new upstream socket to the target.
 * Client bytes that arrive before upstream connects stay buffered and are flushed on connected,
 * and upstream closing closes the client. The upstream socket is a child of its client, so
 * deleting the client on disconnect deletes both. dropAll aborts every socket at once and forgets
 * them, while the listener keeps accepting new connections.
 */
#include "tcp_relay.h"

#include <QHostAddress>

TcpRelay::TcpRelay(const QString &targetHost, quint16 targetPort)
    : m_targetHost(targetHost), m_targetPort(targetPort)
{
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { _accept(); });
}

void TcpRelay::_accept()
{
    while (QTcpSocket *client = m_server.nextPendingConnection()) {
        ++m_connections;
        auto *upstream = new QTcpSocket(client);
        m_sockets << client << upstream;
        QObject::connect(client, &QTcpSocket::readyRead, upstream, [client, upstream] {
            if (upstream->state() == QAbstractSocket::ConnectedState)
                upstream->write(client->readAll());
        });
        QObject::connect(upstream, &QTcpSocket::connected, client,
                         [client, upstream] { upstream->write(client->readAll()); });
        QObject::connect(upstream, &QTcpSocket::readyRead, client,
                         [client, upstream] { client->write(upstream->readAll()); });
        QObject::connect(upstream, &QTcpSocket::disconnected, client,
                         [client] { client->disconnectFromHost(); });
        QObject::connect(client, &QTcpSocket::disconnected, client, [client] { client->deleteLater(); });
        upstream->connectToHost(m_targetHost, m_targetPort);
    }
}

void TcpRelay::dropAll()
{
    const auto sockets = std::exchange(m_sockets, {});
    for (const QPointer<QTcpSocket> &socket : sockets) {
        if (socket)
            socket->abort();
    }
}
