// Linux: a lock file in the user's runtime folder decides which start is first; the first listens on a
// local socket in that folder, and a later start writes "VontariMail.ShowWindow" to it.
#include "single_instance.h"

#include "host_log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include <unistd.h>

namespace {
constexpr int kHandOverTimeoutMs = 3000;
constexpr qsizetype kMaxRequestBytes = 64;
// sockaddr_un holds 108 bytes; longer paths fall back to a name in the temporary folder.
constexpr qsizetype kMaxSocketPath = 100;

QString socketName(const QString &runtimeDir)
{
    const QString base = QStringLiteral("VontariMail.SingleInstance-%1").arg(::getuid());
    const QString path = QDir(runtimeDir).filePath(base);
    if (path.toLocal8Bit().size() <= kMaxSocketPath)
        return path;
    const QByteArray hash = QCryptographicHash::hash(runtimeDir.toUtf8(), QCryptographicHash::Sha256).toHex();
    return base + QLatin1Char('-') + QString::fromLatin1(hash.left(16));
}
} // namespace

struct SingleInstance::Private {
    std::unique_ptr<QLockFile> lock;
    QLocalServer server;
};

SingleInstance::SingleInstance(QObject *parent) : QObject(parent), d(std::make_unique<Private>()) {}

SingleInstance::~SingleInstance() = default;

// One request per connection: a line holding the show message; anything else is dropped.
void SingleInstance::onRequestData(QLocalSocket *socket)
{
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    const qsizetype end = request.indexOf('\n');
    if (end < 0 && request.size() < kMaxRequestBytes) {
        socket->setProperty("request", request);
        return;
    }
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    socket->disconnectFromServer();
    if (end >= 0 && request.left(end) == kShowWindowMessage) {
        hostLog("vontari.window", QStringLiteral("show requested by another start"));
        emit showRequested();
    }
}

SingleInstance::Outcome SingleInstance::acquire(bool startMinimized)
{
    const QString runtimeDir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtimeDir.isEmpty() || !QDir().mkpath(runtimeDir)) {
        hostLog("vontari.window", QStringLiteral("no runtime folder; running without single-instance guard"));
        return Outcome::Unprotected;
    }
    const QString name = socketName(runtimeDir);

    d->lock = std::make_unique<QLockFile>(
        QDir(runtimeDir).filePath(QStringLiteral("VontariMail.SingleInstance.lock")));
    // Held for the whole run: only a lock whose owner process is gone counts as stale.
    d->lock->setStaleLockTime(0);
    if (!d->lock->tryLock(0)) {
        if (d->lock->error() != QLockFile::LockFailedError) {
            hostLog("vontari.window",
                    QStringLiteral("single-instance lock unavailable; running unprotected"));
            d->lock.reset();
            return Outcome::Unprotected;
        }
        if (!startMinimized) {
            // A first instance that is still starting has no listener yet: then nothing is handed over.
            QLocalSocket socket;
            socket.connectToServer(name);
            if (socket.waitForConnected(kHandOverTimeoutMs)) {
                socket.write(QByteArray(kShowWindowMessage) + '\n');
                socket.waitForBytesWritten(kHandOverTimeoutMs);
                socket.disconnectFromServer();
                if (socket.state() != QLocalSocket::UnconnectedState)
                    socket.waitForDisconnected(kHandOverTimeoutMs);
            }
        }
        return Outcome::HandedOver;
    }

    // This process holds the lock, so any socket file left under the name is from a crashed run.
    QLocalServer::removeServer(name);
    d->server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!d->server.listen(name)) {
        hostLog("vontari.window",
                QStringLiteral("single-instance listener failed: %1").arg(d->server.errorString()));
        return Outcome::Unprotected;
    }
    connect(&d->server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = d->server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onRequestData(socket); });
        }
    });
    return Outcome::First;
}
