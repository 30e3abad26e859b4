/*
 * Converts reader theme modes to and from their stored names. Parsing walks the three modes and
 * compares each against mailReaderThemeModeName, so both directions share one spelling.
 */
#include "mail_reader_theme_mode.h"

QString mailReaderThemeModeName(MailReaderThemeMode mode)
{
    switch (mode) {
    case MailReaderThemeMode::original:
        return QStringLiteral("original");
    case MailReaderThemeMode::light:
        return QStringLiteral("light");
    case MailReaderThemeMode::dark:
        return QStringLiteral("dark");
    }
    return QStringLiteral("original");
}

std::optional<MailReaderThemeMode> mailReaderThemeModeFromName(const QString &name)
{
    for (MailReaderThemeMode mode :
         {MailReaderThemeMode::original, MailReaderThemeMode::light, MailReaderThemeMode::dark}) {
        if (mailReaderThemeModeName(mode) == name)
            return mode;
    }
    // The comparison is exact, so an unknown or differently cased name such as "Dark" gives
    // nullopt, not a default mode.
    return std::nullopt;
}
