/*
 * Resolves test paths from per-test environment variables, falling back to the working folder.
 */
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString fromEnv(const char *name, const QString &fallback)
{
    const QString value = qEnvironmentVariable(name);
    // An empty variable counts as unset.
    return value.isEmpty() ? fallback : value;
}
} // namespace

QString TestEnv::sourceDir()
{
    return fromEnv("VONTARI_SOURCE_DIR", QDir::currentPath());
}
QString TestEnv::buildDir()
{
    return fromEnv("VONTARI_BUILD_DIR", QDir::currentPath());
}
QString TestEnv::binDir()
{
    return fromEnv("VONTARI_BIN_DIR", buildDir() + QStringLiteral("/bin"));
}

QString TestEnv::corporaDir()
{
    // No fallback: empty when the variable is missing.
    return qEnvironmentVariable("VONTARI_CORPORA_DIR");
}

QString TestEnv::screenshotDir()
{
    const QString dir = buildDir() + QStringLiteral("/screenshots");
    // Created on each call so a test can save into it at once.
    QDir().mkpath(dir);
    return dir;
}
