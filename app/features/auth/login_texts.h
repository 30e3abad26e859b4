#pragma once

#include "foundation/admin/remote_app_settings.h"

#include <QString>

// The sign-in screen's provider texts and logo, chosen from the remote settings for the current language.
struct LoginTexts {
    QString welcomeTitle;
    QString welcomeSubtitle;
    QString headline; // "\n" written as backslash-n in the settings is already a line break here
    QString tagline;

    // Built in the current language (AppText); empty headline and tagline fall back to built-in texts.
    static LoginTexts fromSettings(const RemoteAppSettings &settings);

    bool operator==(const LoginTexts &) const = default;
};

// The brand logo of the sign-in screens: the dark logo on a dark background (the hero panel or a dark
// theme), else the light one. Empty when the settings name none; the screen then shows the built-in asset.
QString brandLogoUrl(const RemoteAppSettings &settings, bool onDark, bool darkTheme);
// The built-in logo for the same choice.
QString brandLogoFallback(bool onDark, bool darkTheme);
