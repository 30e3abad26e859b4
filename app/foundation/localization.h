#pragma once

#include <QString>

// The process-wide current language ("en" or "sq") and the two-language text choice.
// Every user-visible text keeps both versions at the place of use.
class AppText {
public:
    // Current language := "sq" when code is exactly "sq", else "en".
    static void use(const QString &code);
    static QString current();
    static bool isAlbanian();
    static QString tr(const QString &english, const QString &albanian);
};
