/*
 * Builds the user-facing device label from the fixed device name and the operating system's
 * version text. On Windows that text is rebuilt in the quoted-name form and normalised by
 * windowsVersionLabel().
 */
#include "foundation/device_description.h"

#include "foundation/platform_info.h"

#include <QRegularExpression>
#include <QSysInfo>

QString windowsVersionLabel(const QString &osVersionText)
{
    static const QRegularExpression buildPattern(QStringLiteral("Build (\\d+)"));
    static const QRegularExpression quotedPattern(QStringLiteral("\"([^\"]*)\""));

    const QRegularExpressionMatch buildMatch = buildPattern.match(osVersionText);
    bool hasBuild = false;
    // hasBuild stays false when there is no match or the number cannot be parsed, and then no
    // build part is appended.
    const qlonglong build = buildMatch.hasMatch() ? buildMatch.captured(1).toLongLong(&hasBuild) : 0;

    const QRegularExpressionMatch quoted = quotedPattern.match(osVersionText);
    QString name = quoted.hasMatch() ? quoted.captured(1) : QStringLiteral("Windows");
    // Example: "Windows 10 Pro" 10.0 (Build 22631) yields "Windows 11 Pro (Build 22631)", while
    // build 19045 keeps its name.
    if (hasBuild && build > 21999) {
        const int at = name.indexOf(QLatin1String("Windows 10"));
        if (at >= 0)
            name.replace(at, 10, QStringLiteral("Windows 11"));
    }
    if (!hasBuild)
        return name;
    return name + QStringLiteral(" (Build ") + QString::number(build) + QLatin1Char(')');
}

QString deviceDescription()
{
    const QString device = PlatformInfo::deviceName();
#if defined(Q_OS_WIN)
    // The version text in the form the system reports it: "Windows 10 Pro" 10.0 (Build 22631).
    const QString text = QStringLiteral("\"%1\" %2 (Build %3)")
                             .arg(QSysInfo::prettyProductName(), QSysInfo::productVersion(),
                                  QSysInfo::kernelVersion().section(QLatin1Char('.'), 2, 2));
    const QString label = windowsVersionLabel(text);
#else
    const QString label = QSysInfo::prettyProductName().trimmed();
#endif
    // An empty label leaves just the device name, without the separator.
    if (label.isEmpty())
        return device;
    return device + QStringLiteral(" · ") + label;
}
