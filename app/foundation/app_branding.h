#pragma once

#include <QColor>
#include <QString>

class AppBranding {
public:
    static inline const QColor kDefaultPrimary = QColor::fromRgba(0xFF0B45B5);
    static inline const QColor kDefaultSecondary = QColor::fromRgba(0xFF2563EB);

    // "#RRGGBB" (opaque) or "#AARRGGBB"; anything else gives `fallback`.
    static QColor colorFromHex(const QString &text, const QColor &fallback);
};
