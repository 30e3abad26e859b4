#pragma once

#include "foundation/admin/remote_app_settings.h"

#include <QColor>
#include <QString>

// The colours the root screen gives every screen, from the brand settings and the theme mode.
struct RootTheme {
    bool dark = false;
    QColor primary;
    QColor secondary;
    QColor onPrimary;
    QColor onSecondary;
    QColor windowBackground;
    QColor surface;
    QColor text;
    // Filled buttons: the brand's own primary in both themes, with white text.
    QColor filledButton;

    bool operator==(const RootTheme &) const = default;
};

// `mode` is an app theme preference name: "system", "light", "dark" or "amoled".
RootTheme computeRootTheme(const RemoteAppSettings &settings, const QString &mode, bool systemDark);

// `color` moved `amount` (0..1) of the way towards white.
QColor blendTowardsWhite(const QColor &color, double amount);
