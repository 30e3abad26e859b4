#pragma once

#include <QString>

#include <optional>

// Which URLs may stay in sanitised mail HTML, and in which canonical form.
class UrlPolicy {
public:
    // StyleSheet: url() values in CSS, which name images and fonts.
    enum class Context { Link, Image, StyleSheet };

    // The URL as it will be written, or nothing when its scheme is not allowed in that context.
    // Links: http, https, mailto, tel, cid, ftp, ftps, sms, callto, xmpp, webcal, geo, relative. Images:
    // http, https, cid, relative and image data URIs (raster or SVG); style sheets also font data URIs.
    // http(s) URLs and protocol-relative ones are rewritten to the "//host" form a browser would read them
    // in.
    static std::optional<QString> clean(const QString &raw, Context context);
    // Whether a cleaned URL points at another host (http, https or protocol-relative).
    static bool isRemote(const QString &cleaned);
};
