/*
 * Parses hex colour text into a QColor and returns the caller's fallback for any malformed input.
 */
#include "foundation/app_branding.h"

#include <cctype>

QColor AppBranding::colorFromHex(const QString &text, const QColor &fallback)
{
    QString hex = text.trimmed();
    const int hash = hex.indexOf(QLatin1Char('#'));
    // Only the first '#' is removed; any later one fails the digit check.
    if (hash >= 0)
        hex.remove(hash, 1);
    if (hex.size() == 6)
        hex.prepend(QStringLiteral("FF"));
    if (hex.size() != 8)
        return fallback;
    // Hexadecimal digits only: the number parser would also take a "0x" prefix.
    for (const QChar c : hex) {
        if (c.unicode() > 0x7F || !std::isxdigit(static_cast<unsigned char>(c.unicode())))
            return fallback;
    }
    bool ok = false;
    const uint argb = hex.toUInt(&ok, 16);
    if (!ok)
        return fallback;
    return QColor::fromRgba(argb);
}
