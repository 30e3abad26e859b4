/*
 * Picks the sign-in screen's texts and logo from the remote settings. Each text has an English
 * field and an Albanian field, chosen by the current language, and the headline and tagline fall
 * back to built-in texts when the chosen field is empty.
 */
#include "features/auth/login_texts.h"

#include "foundation/localization.h"

LoginTexts LoginTexts::fromSettings(const RemoteAppSettings &settings)
{
    const bool albanian = AppText::isAlbanian();
    LoginTexts texts;
    // The title and subtitle have no fallback: an empty setting stays empty.
    texts.welcomeTitle = albanian ? settings.loginWelcomeTitleSq : settings.loginWelcomeTitleEn;
    texts.welcomeSubtitle = albanian ? settings.loginWelcomeSubtitleSq : settings.loginWelcomeSubtitleEn;

    QString headline = albanian ? settings.loginHeadlineSq : settings.loginHeadlineEn;
    if (headline.isEmpty())
        headline = AppText::tr(QStringLiteral("Your email.\nA new experience."),
                               QStringLiteral("Emaili yt.\nNjë eksperiencë e re."));
    // Settings may carry a backslash followed by n, e.g. "Line1\nLine2" written literally becomes
    // two lines. The replacement runs after the fallback, so it applies to built-in texts as well.
    texts.headline = headline.replace(QStringLiteral("\\n"), QStringLiteral("\n"));

    texts.tagline = albanian ? settings.loginTaglineSq : settings.loginTaglineEn;
    if (texts.tagline.isEmpty())
        texts.tagline = AppText::tr(
            QStringLiteral("A clean inbox, fast search and all accounts in one app."),
            QStringLiteral("Inbox i pastër, kërkim i shpejtë dhe të gjitha llogaritë në një aplikacion."));
    return texts;
}

QString brandLogoUrl(const RemoteAppSettings &settings, bool onDark, bool darkTheme)
{
    // Either a dark background or a dark theme selects the dark logo; the light one is chosen only
    // when both are false.
    return onDark || darkTheme ? settings.logoDarkUrl : settings.logoLightUrl;
}

QString brandLogoFallback(bool onDark, bool darkTheme)
{
    return onDark || darkTheme ? QStringLiteral("qrc:/Vontari/assets/branding/logo_white.png")
                               : QStringLiteral("qrc:/Vontari/assets/branding/logo_color.png");
}
