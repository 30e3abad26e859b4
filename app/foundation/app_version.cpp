/*
 * Compares versions of the form major.minor.patch numerically rather than as text. A '-' suffix is
 * ignored, and a '+' build number can break ties.
 */
#include "foundation/app_version.h"

#include <QStringList>

#include <array>

namespace {

struct VersionParts {
    std::array<int, 3> core{0, 0, 0};
    int build = 0;
};

int parseInt(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    // A non-numeric or empty piece counts as 0, so "1.x" compares like "1.0".
    return ok ? value : 0;
}

VersionParts parse(const QString &text)
{
    VersionParts parts;
    // The core is the text before the first '+', then before the first '-'. For example,
    // "2.3.1-beta+7" gives core 2.3.1 and build 7.
    QString core = text.section(QLatin1Char('+'), 0, 0);
    core = core.section(QLatin1Char('-'), 0, 0);
    const QStringList pieces = core.split(QLatin1Char('.'));
    for (int i = 0; i < 3 && i < pieces.size(); ++i)
        parts.core[size_t(i)] = parseInt(pieces[i]);
    const int plus = text.lastIndexOf(QLatin1Char('+'));
    if (plus >= 0)
        parts.build = parseInt(text.mid(plus + 1));
    return parts;
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

} // namespace

QString runningAppVersion()
{
    return QString::fromLatin1(kRunningAppVersion);
}

QString displayAppVersion()
{
    return runningAppVersion().section(QLatin1Char('+'), 0, 0);
}

int compareAppVersions(const QString &other)
{
    return compareAppVersions(runningAppVersion(), other);
}

int compareAppVersions(const QString &running, const QString &other)
{
    const VersionParts a = parse(running);
    const VersionParts b = parse(other);
    for (size_t i = 0; i < 3; ++i) {
        if (a.core[i] != b.core[i])
            return sign(a.core[i] - b.core[i]);
    }
    // The build decides only when the other version names one. So "1.2.0+5" against "1.2.0" gives
    // 0, but against "1.2.0+3" it gives 1.
    if (other.contains(QLatin1Char('+')))
        return sign(a.build - b.build);
    return 0;
}
