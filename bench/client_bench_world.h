#pragma once

#include "start_data.h"
#include "support/keyring_fixture.h"

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// What the client needs around it in the benchmarks that start it: a keyring in a private D-Bus session, a
// data folder seeded by StartData in a temporary folder, and the environment pointing the client at both,
// with the provisioning API and the account's servers at a loopback port where nothing listens (every
// connection is refused at once, so the network can neither delay nor replace the cache).
class ClientBenchWorld {
public:
    ClientBenchWorld();

    // Starts the keyring and seeds the data folder (`settings.dataDir` and `serverPort` are filled in here).
    // False after a message on standard error.
    bool prepare(StartData::Settings settings);

    const StartData::Settings &settings() const { return m_settings; }
    QString databasePath() const { return StartData::databasePath(m_settings.dataDir); }
    QProcessEnvironment environment() const { return m_env; }
    QString path() const { return m_root.path(); }
    // A path in the temporary folder (error output of the children, scratch files).
    QString filePath(const QString &name) const { return m_root.filePath(name); }

private:
    KeyringFixture m_keyring;
    QTemporaryDir m_root;
    StartData::Settings m_settings;
    QProcessEnvironment m_env;
};
