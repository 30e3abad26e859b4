/*
 * Builds the client's surroundings for a benchmark. prepare starts the keyring, makes data and
 * runtime folders in the temporary root, seeds the data folder and builds the child environment;
 * settings, databasePath and environment read what it stored, so it must run first.
 */
#include "client_bench_world.h"

#include "bench_child.h"
#include "bench_table.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

ClientBenchWorld::ClientBenchWorld() : m_keyring(KeyringFixture::Mode::withSecretService) {}

bool ClientBenchWorld::prepare(StartData::Settings settings)
{
    if (!m_keyring.start()) {
        std::fprintf(stderr, "keyring: %s\n", qPrintable(m_keyring.error()));
        return false;
    }
    const QString dataDir = m_root.filePath(QStringLiteral("data"));
    const QString runtimeDir = m_root.filePath(QStringLiteral("runtime"));
    QDir().mkpath(dataDir);
    QDir().mkpath(runtimeDir);
    // Owner-only access, as expected of an XDG runtime folder.
    QFile::setPermissions(runtimeDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    settings.dataDir = dataDir;
    settings.serverPort = BenchChild::refusedPort();
    m_settings = settings;
    QElapsedTimer seeding;
    seeding.start();
    QString error;
    // A port of 0 or empty bodies fail before seeding, in which case the message carries no error
    // text.
    if (settings.serverPort == 0 || settings.bodies.isEmpty() || !StartData::seed(settings, &error)) {
        std::fprintf(stderr, "seeding failed: %s\n", qPrintable(error));
        return false;
    }
    // The cache size is in MiB: 52428800 bytes prints 50.0.
    std::printf("seeded %d messages (%s MB cache file) in %.1f s; servers at refused port %u\n",
                settings.messages, qPrintable(fixed(double(QFileInfo(databasePath()).size()) / 1048576.0)),
                double(seeding.elapsed()) / 1000.0, unsigned(settings.serverPort));
    std::fflush(stdout);

    m_env = QProcessEnvironment::systemEnvironment();
    m_env.insert(QStringLiteral("VONTARI_DATA_DIR"), dataDir);
    m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    // The provisioning API gets the same refused port, so its requests fail at once too.
    m_env.insert(QStringLiteral("VONTARI_API_BASE_URL"),
                 QStringLiteral("https://127.0.0.1:%1").arg(settings.serverPort));
    // Run as root, the web engine's sandbox does not start, so it is turned off.
    if (geteuid() == 0)
        m_env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    return true;
}
