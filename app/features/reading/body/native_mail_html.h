#pragma once

#include "mail_reader_theme_mode.h"

#include <QString>

// The HTML handed to the native renderer (Qt rich text): the reader's style block for the theme, then the
// processed body in a div, with wide layout containers narrowed and every resource reference the
// renderer could fetch by itself removed (remote ones too unless the user allowed remote images).
class NativeMailHtml {
public:
    static QString build(const QString &processedHtml, MailReaderThemeMode theme, bool allowRemoteImages);
    static QString styleBlock(MailReaderThemeMode theme);

    // A width attribute (trimmed, "px" removed) of at least 400, or a style with a width or max-width of at
    // least 400 pixels.
    static bool isLayoutContainer(const QString &widthAttribute, const QString &styleAttribute);
    // table, td, th, div, center, section, article and main that are layout containers get width 100%.
    static QString fitLayoutContainers(const QString &html);
    // Keeps data: images always and http(s) ones only when allowed; CSS url() and @import likewise.
    static QString stripResources(const QString &html, bool allowRemoteImages);
};
