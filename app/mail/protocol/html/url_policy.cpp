/*
 * Normalises one URL and decides whether its scheme may stay in the given context. Tab, CR and LF
 * are dropped, and other control characters reject the URL. Backslash prefixes become "//", and
 * then the lower-cased scheme selects a rewrite or a rejection. isRemote classifies a result of
 * clean by its prefix alone.
 */
#include "mail/protocol/html/url_policy.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// These three are removed rather than rejected, so "java\nscript:" is examined as "javascript:"
// and refused.
bool isDroppedInside(QChar c)
{
    return c == u'\t' || c == u'\n' || c == u'\r';
}

bool isImageData(const QString &lowerData)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^data:image/(?:png|gif|jpeg|jpg|pjpeg|webp|bmp|x-icon|vnd\\.microsoft\\.icon|avif|svg\\+xml)[;,]"));
    return pattern.match(lowerData).hasMatch();
}

bool isFontData(const QString &lowerData)
{
    static const QRegularExpression pattern(
        QStringLiteral("^data:(?:font/[a-z0-9.+\\-]+|application/(?:x-)?font-[a-z0-9.+\\-]+)[;,]"));
    return pattern.match(lowerData).hasMatch();
}

// Schemes a link may use besides http(s), mailto, tel and cid; none of them is loaded by the reader.
bool isOtherLinkScheme(const QString &name)
{
    static const QStringList names = {"ftp", "ftps", "sms", "callto", "xmpp", "webcal", "geo"};
    return names.contains(name);
}

} // namespace

std::optional<QString> UrlPolicy::clean(const QString &raw, Context context)
{
    QString url;
    url.reserve(raw.size());
    for (QChar c : raw) {
        if (isDroppedInside(c))
            continue;
        // Any other C0 control character or DEL rejects the whole URL.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return std::nullopt;
        url.append(c);
    }
    url = url.trimmed();
    // "\\host", "/\host" and "\/host" all become "//host", so isRemote sees them as
    // protocol-relative.
    if (url.startsWith(u"\\\\") || url.startsWith(u"/\\") || url.startsWith(u"\\/"))
        url = QStringLiteral("//") + url.mid(2);

    static const QRegularExpression schemePattern(QStringLiteral("^([A-Za-z][A-Za-z0-9+.\\-]*):"));
    const QRegularExpressionMatch scheme = schemePattern.match(url);
    if (!scheme.hasMatch()) {
        // No scheme: relative, fragment or protocol-relative. A colon before the first slash would be read
        // as a scheme by some parsers; refuse those.
        const qsizetype colon = url.indexOf(u':');
        // Finds the first of '/', '?' or '#'. Example: "foo:bar/x" is refused because its colon
        // comes first, while "a/b:c" is kept.
        const qsizetype slash = url.indexOf(QRegularExpression(QStringLiteral("[/?#]")));
        if (colon >= 0 && (slash < 0 || colon < slash))
            return std::nullopt;
        return url;
    }
    // The scheme is compared in lower case, so "HTTP:" and "http:" are handled alike.
    const QString name = scheme.captured(1).toLower();
    QString rest = url.mid(scheme.capturedLength());
    if (name == u"http" || name == u"https") {
        rest.replace(u'\\', u'/');
        qsizetype start = 0;
        while (start < rest.size() && rest.at(start) == u'/')
            ++start;
        return name + QStringLiteral("://") + rest.mid(start);
    }
    if (name == u"cid")
        return QStringLiteral("cid:") + rest;
    // mailto, tel and the other link schemes survive only in links. In Image or StyleSheet context
    // they fall through to the rejection.
    if (context == Context::Link && (name == u"mailto" || name == u"tel" || isOtherLinkScheme(name)))
        return name + u':' + rest;
    if (context != Context::Link && name == u"data") {
        // The media type is tested on a lower-cased copy, but the returned data keeps its original
        // case.
        const QString lower = url.toLower();
        if (isImageData(lower) || (context == Context::StyleSheet && isFontData(lower)))
            return QStringLiteral("data:") + rest;
    }
    // Every scheme not handled above, javascript included, is rejected.
    return std::nullopt;
}

bool UrlPolicy::isRemote(const QString &cleaned)
{
    // The prefixes are exact and lower-case, as clean writes them, so a raw unnormalised URL may
    // be misjudged.
    return cleaned.startsWith(u"//") || cleaned.startsWith(u"http://") || cleaned.startsWith(u"https://");
}
