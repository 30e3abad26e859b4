/*
 * Answers fixed names chosen at compile time; any platform that is neither Windows nor macOS
 * reports itself as Linux.
 */
#include "foundation/platform_info.h"

QString PlatformInfo::platform()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#else
    return QStringLiteral("linux");
#endif
}

QString PlatformInfo::deviceName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("Windows Desktop");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macOS Desktop");
#else
    return QStringLiteral("Linux Desktop");
#endif
}
