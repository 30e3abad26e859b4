/*
 * Derives the root's colour set from the brand's primary and secondary colours and the theme mode.
 * Light mode uses the brand colours unchanged; dark modes lighten them with blendTowardsWhite and
 * use fixed dark backgrounds. colorFromHex receives the AppBranding default colour as its
 * fallback.
 */
#include "features/shell/root_theme.h"

#include "foundation/app_branding.h"

#include <cmath>

QColor blendTowardsWhite(const QColor &color, double amount)
{
    // Worked example: channel 100 at amount 0.42 gives 100 + 155 × 0.42 = 165.1, rounded to 165;
    // 255 stays 255. Alpha is copied unchanged.
    const auto mix = [amount](int channel) { return int(std::lround(channel + (255 - channel) * amount)); };
    return QColor(mix(color.red()), mix(color.green()), mix(color.blue()), color.alpha());
}

RootTheme computeRootTheme(const RemoteAppSettings &settings, const QString &mode, bool systemDark)
{
    const QColor primary = AppBranding::colorFromHex(settings.primaryColor, AppBranding::kDefaultPrimary);
    const QColor secondary =
        AppBranding::colorFromHex(settings.secondaryColor, AppBranding::kDefaultSecondary);

    RootTheme theme;
    // This is set before the branch, so both themes keep the unaltered brand primary for filled
    // buttons.
    theme.filledButton = primary;
    // Any name other than "light", "dark" or "amoled" follows systemDark, just as "system" does.
    theme.dark = mode == QLatin1String("dark") || mode == QLatin1String("amoled") ||
                 (mode != QLatin1String("light") && systemDark);
    if (!theme.dark) {
        theme.primary = primary;
        theme.secondary = secondary;
        theme.onPrimary = QColor(Qt::white);
        theme.onSecondary = QColor(Qt::white);
        theme.windowBackground = QColor(0xF6, 0xF7, 0xFB);
        theme.surface = QColor(Qt::white);
        theme.text = QColor(0x1B, 0x1B, 0x1F);
        return theme;
    }
    theme.primary = blendTowardsWhite(primary, 0.42);
    theme.secondary = blendTowardsWhite(secondary, 0.35);
    theme.onPrimary = QColor(0x07, 0x12, 0x2B);
    theme.onSecondary = QColor(0x07, 0x12, 0x2B);
    // The black window is the only difference between "amoled" and "dark"; the surface and text
    // colours are shared.
    theme.windowBackground = mode == QLatin1String("amoled") ? QColor(Qt::black) : QColor(0x11, 0x10, 0x15);
    theme.surface = QColor(0x17, 0x15, 0x1C);
    theme.text = QColor(0xE6, 0xE1, 0xE9);
    return theme;
}
