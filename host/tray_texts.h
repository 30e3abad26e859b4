#pragma once

#include <QString>

// The texts of the tray icon, its menu and the "still running" balloon, in the host's language.
// The tooltip is the program's name, followed by the number of unread emails when there are any.
struct TrayTexts {
    static constexpr int kBalloonTitleLimit = 64;
    static constexpr int kBalloonTextLimit = 256;

    QString tooltip;
    QString openItem;
    QString quitItem;
    QString balloonTitle; // at most kBalloonTitleLimit characters
    QString balloonText;  // at most kBalloonTextLimit characters

    static TrayTexts forLanguage(bool albanian, int unread = 0);

    bool operator==(const TrayTexts &) const = default;
};

// Cuts a text to at most limit UTF-16 code units without leaving half a surrogate pair behind.
QString limitedText(const QString &text, int limit);
