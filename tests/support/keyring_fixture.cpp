/*
 * Starts a private dbus-daemon from a generated config, reads its address from its standard
 * output, and points this process's DBUS_SESSION_BUS_ADDRESS at it. In withSecretService mode it
 * then starts gnome-keyring-daemon with home, config and runtime folders below the same temporary
 * root. It feeds the daemon the password and polls the Secret Service with dbus-send until a
 * default collection exists. childEnvironment() gives the daemon and each dbus-send the same
 * folders and bus. The destructor stops the keyring before the bus, then restores or unsets the
 * bus variable.
 */
#include "support/keyring_fixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>

namespace {

// %1 becomes the "bus" scratch folder, where the daemon creates its socket. The policy lets any
// connection own any name and send to any destination.
const char *kBusConfig = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// Throwaway password of the test keyring; gnome-keyring creates no login collection for an empty one.
const QByteArray kKeyringPassword = "vontari-test-keyring";

// Children end with the test process even when it crashes before the destructor runs.
void dieWithParent()
{
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
}

} // namespace

KeyringFixture::KeyringFixture(Mode mode) : m_mode(mode) {}

KeyringFixture::~KeyringFixture()
{
    // The keyring daemon stops while the bus it is connected to still runs.
    stop(m_keyring);
    stop(m_bus);
    // A variable that was set, even to an empty value, is put back. When start() failed before
    // recording it, the flag stays false and the variable is unset.
    if (m_hadPreviousBusAddress) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_previousBusAddress);
    } else {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
}

void KeyringFixture::stop(std::unique_ptr<QProcess> &process)
{
    // Nothing happens for a process that was never created or has already ended. The QProcess
    // object itself is kept.
    if (!process || process->state() == QProcess::NotRunning) {
        return;
    }
    process->terminate();
    if (!process->waitForFinished(5000)) {
        process->kill();
        process->waitForFinished(5000);
    }
}

QString KeyringFixture::path(const QString &name) const
{
    // The folder is created on every call; repeated calls return the same path.
    const QString dir = m_root.filePath(name);
    QDir().mkpath(dir);
    return dir;
}

QProcessEnvironment KeyringFixture::childEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // All of the daemon's per-user files land in the temporary root, not in the user's home.
    env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("home/.local/share")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("home/.config")));
    const QString runtime = path(QStringLiteral("runtime"));
    // The runtime folder is made owner-only (0700), as XDG_RUNTIME_DIR requires.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
    // Keeps a control socket or display inherited from the caller's session away from the
    // children.
    env.remove(QStringLiteral("GNOME_KEYRING_CONTROL"));
    env.remove(QStringLiteral("DISPLAY"));
    return env;
}

bool KeyringFixture::start(int timeoutMs)
{
    if (!m_root.isValid()) {
        m_error = QStringLiteral("cannot create a temporary folder");
        return false;
    }
    if (!startBus(timeoutMs)) {
        return false;
    }
    // The previous value is saved only once the bus is up, just before it is overwritten.
    m_hadPreviousBusAddress = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
    m_previousBusAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_busAddress.toUtf8());
    if (m_mode == Mode::busOnly) {
        return true;
    }
    // The wait runs only if the keyring daemon started.
    return startKeyring(timeoutMs) && waitForSecretService(timeoutMs);
}

bool KeyringFixture::startBus(int timeoutMs)
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) {
        m_error = QStringLiteral("dbus-daemon is not installed (package dbus)");
        return false;
    }
    const QString configPath = m_root.filePath(QStringLiteral("session-bus.conf"));
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly) ||
        config.write(QString::fromLatin1(kBusConfig).arg(path(QStringLiteral("bus"))).toUtf8()) < 0) {
        m_error = QStringLiteral("cannot write the bus configuration");
        return false;
    }
    config.close();

    m_bus = std::make_unique<QProcess>();
    // Stdout carries only the address written by --print-address=1; stderr is kept for the error
    // message.
    m_bus->setProcessChannelMode(QProcess::SeparateChannels);
    m_bus->setChildProcessModifier(dieWithParent);
    // --nofork keeps the daemon as this QProcess's own child, so stop() can end it.
    m_bus->start(daemon, {QStringLiteral("--config-file=") + configPath, QStringLiteral("--nofork"),
                          QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    if (!m_bus->waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("dbus-daemon did not start: ") + m_bus->errorString();
        return false;
    }
    const QDeadlineTimer deadline(timeoutMs);
    QByteArray output;
    // Reads until the first newline arrives. Each wait gets the remaining time but at least 1 ms,
    // and a wait with no data ends the loop.
    while (!output.contains('\n') && !deadline.hasExpired()) {
        if (!m_bus->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
            break;
        }
        output += m_bus->readAllStandardOutput();
    }
    // Only the first line, trimmed, is taken; no output leaves the address empty.
    m_busAddress = QString::fromUtf8(output).section(QLatin1Char('\n'), 0, 0).trimmed();
    if (m_busAddress.isEmpty()) {
        m_error = QStringLiteral("dbus-daemon printed no address: ") +
                  QString::fromUtf8(m_bus->readAllStandardError());
        return false;
    }
    return true;
}

bool KeyringFixture::startKeyring(int timeoutMs)
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    if (daemon.isEmpty()) {
        m_error = QStringLiteral("gnome-keyring-daemon is not installed (package gnome-keyring)");
        return false;
    }
    m_keyring = std::make_unique<QProcess>();
    // childEnvironment() needs m_busAddress, which startBus() has set by now.
    m_keyring->setProcessEnvironment(childEnvironment());
    m_keyring->setProcessChannelMode(QProcess::MergedChannels);
    m_keyring->setChildProcessModifier(dieWithParent);
    m_keyring->start(daemon, {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                              QStringLiteral("--components=secrets")});
    if (!m_keyring->waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("gnome-keyring-daemon did not start: ") + m_keyring->errorString();
        return false;
    }
    // --unlock reads the login password from standard input up to its end.
    m_keyring->write(kKeyringPassword);
    m_keyring->closeWriteChannel();
    return true;
}

bool KeyringFixture::dbusCall(const QStringList &arguments, QString *output) const
{
    QProcess call;
    call.setProcessEnvironment(childEnvironment());
    // --print-reply puts the reply on stdout; the 2 s reply timeout fits inside the 5 s wait
    // below.
    call.start(QStringLiteral("dbus-send"),
               QStringList{QStringLiteral("--session"), QStringLiteral("--print-reply"),
                           QStringLiteral("--reply-timeout=2000")} +
                   arguments);
    // A timeout, crash or non-zero exit returns false and leaves *output untouched; kill() ends a
    // dbus-send that is still running.
    if (!call.waitForFinished(5000) || call.exitStatus() != QProcess::NormalExit || call.exitCode() != 0) {
        call.kill();
        return false;
    }
    *output = QString::fromUtf8(call.readAllStandardOutput());
    return true;
}

bool KeyringFixture::waitForSecretService(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QString output;
    while (!deadline.hasExpired()) {
        if (m_keyring->state() == QProcess::NotRunning) {
            m_error =
                QStringLiteral("gnome-keyring-daemon exited: ") + QString::fromUtf8(m_keyring->readAll());
            return false;
        }
        // The service is usable once the default collection (the unlocked "login" keyring) exists.
        if (dbusCall({QStringLiteral("--dest=org.freedesktop.secrets"),
                      QStringLiteral("/org/freedesktop/secrets"),
                      QStringLiteral("org.freedesktop.Secret.Service.ReadAlias"),
                      QStringLiteral("string:default")},
                     &output) &&
            output.contains(QStringLiteral("/org/freedesktop/secrets/collection/"))) {
            return true;
        }
        // qWait keeps the event loop running while it waits.
        QTest::qWait(100);
    }
    m_error = QStringLiteral("the Secret Service did not appear on the private bus in time: ") +
              QString::fromUtf8(m_keyring->readAll());
    return false;
}
