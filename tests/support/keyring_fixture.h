#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A private D-Bus session bus, optionally with gnome-keyring's Secret Service on it, for tests of the
// real secure store. start() points DBUS_SESSION_BUS_ADDRESS of this process at the private bus, so it
// must run before anything in the process talks to D-Bus. Everything is torn down by the destructor.
class KeyringFixture {
public:
    enum class Mode {
        withSecretService, // dbus-daemon + gnome-keyring-daemon with an unlocked "login" collection
        busOnly,           // dbus-daemon alone: no Secret Service answers
    };

    explicit KeyringFixture(Mode mode);
    ~KeyringFixture();
    KeyringFixture(const KeyringFixture &) = delete;
    KeyringFixture &operator=(const KeyringFixture &) = delete;

    // False with a readable reason in error() when something could not be started in time.
    bool start(int timeoutMs = 20000);
    QString error() const { return m_error; }
    QString busAddress() const { return m_busAddress; }
    // A scratch folder below the fixture's temporary root (created on demand).
    QString path(const QString &name) const;

private:
    bool startBus(int timeoutMs);
    bool startKeyring(int timeoutMs);
    bool waitForSecretService(int timeoutMs);
    bool dbusCall(const QStringList &arguments, QString *output) const;
    QProcessEnvironment childEnvironment() const;
    static void stop(std::unique_ptr<QProcess> &process);

    Mode m_mode;
    QTemporaryDir m_root;
    QString m_busAddress;
    QString m_error;
    QByteArray m_previousBusAddress;
    bool m_hadPreviousBusAddress = false;
    std::unique_ptr<QProcess> m_bus;
    std::unique_ptr<QProcess> m_keyring;
};
