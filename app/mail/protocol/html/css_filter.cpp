#include "mail/protocol/html/css_filter.h"

#include "mail/protocol/html/url_policy.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isCssSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// The text inside url( ... ) starting at `from`; `end` receives the index after the closing parenthesis.
QString urlArgument(const QString &css, qsizetype from, qsizetype *end)
{
    qsizetype i = from;
    while (i < css.size() && isCssSpace(css.at(i)))
        ++i;
    QString value;
    if (i < css.size() && (css.at(i) == u'"' || css.at(i) == u'\'')) {
        const QChar quote = css.at(i++);
        while (i < css.size() && css.at(i) != quote)
            value.append(css.at(i++));
        if (i < css.size())
            ++i;
        while (i < css.size() && css.at(i) != u')')
            ++i;
    } else {
        while (i < css.size() && css.at(i) != u')')
            value.append(css.at(i++));
    }
    *end = i < css.size() ? i + 1 : i;
    return value.trimmed();
}

// A URL inside CSS, written without quotes so that nothing in it can end the declaration.
QString cssUrl(const QString &url)
{
    QString out;
    for (QChar c : url) {
        if (c == u'"' || c == u'\'' || c == u'(' || c == u')' || c == u'\\' || c.isSpace() || c == u'<' ||
            c == u'>' || c == u'=')
            out.append(QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper());
        else
            out.append(c);
    }
    return out;
}

// The HTML comment markers "<!--" and "-->" that mail writers wrap style sheets in mean nothing to CSS;
// removed until none is left, so that a removal cannot join two halves into a new one.
QString withoutCommentMarkers(QString text)
{
    while (text.contains(QStringLiteral("<!--")) || text.contains(QStringLiteral("-->"))) {
        text.remove(QStringLiteral("<!--"));
        text.remove(QStringLiteral("-->"));
    }
    return text;
}

} // namespace

QString CssFilter::normalise(const QString &css)
{
    QString out;
    out.reserve(css.size());
    qsizetype i = 0;
    while (i < css.size()) {
        const QChar c = css.at(i);
        if (c == u'/' && i + 1 < css.size() && css.at(i + 1) == u'*') {
            const qsizetype close = css.indexOf(QStringLiteral("*/"), i + 2);
            i = close < 0 ? css.size() : close + 2;
            out.append(u' ');
            continue;
        }
        if (c == u'\\' && i + 1 < css.size()) {
            qsizetype j = i + 1;
            uint code = 0;
            int digits = 0;
            while (j < css.size() && digits < 6 && isHex(css.at(j))) {
                code = code * 16 + static_cast<uint>(QStringView(css).mid(j, 1).toUInt(nullptr, 16));
                ++j;
                ++digits;
            }
            if (digits > 0) {
                if (j < css.size() && isCssSpace(css.at(j)))
                    ++j;
                if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                    code = 0xFFFD;
                const char32_t ch = code;
                out.append(QString::fromUcs4(&ch, 1));
                i = j;
                continue;
            }
            if (css.at(j) == u'\n') {
                i = j + 1;
                continue;
            }
            out.append(css.at(j));
            i = j + 1;
            continue;
        }
        out.append(c);
        ++i;
    }
    return out;
}

std::optional<QString> CssFilter::clean(const QString &css, bool blockRemote)
{
    const QString text = withoutCommentMarkers(normalise(css));
    const QString lower = text.toLower();
    static const QStringList refused = {QStringLiteral("javascript:"), QStringLiteral("vbscript:"),
                                        QStringLiteral("livescript:"), QStringLiteral("-moz-binding"),
                                        QStringLiteral("@import"),     QStringLiteral("</style")};
    for (const QString &word : refused) {
        if (lower.contains(word))
            return std::nullopt;
    }
    // The old script hooks of one engine: expression() values and behavior properties. Names that merely
    // contain the words (scroll-behavior, .expression-box) are ordinary CSS.
    static const QRegularExpression scriptHooks(
        QStringLiteral("expression\\s*\\(|(?<![a-z0-9.#\\-\\x{80}-\\x{10FFFF}])(?:-ms-)?behavior\\s*:"),
        QRegularExpression::CaseInsensitiveOption);
    if (scriptHooks.match(text).hasMatch())
        return std::nullopt;

    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype at = lower.indexOf(QStringLiteral("url("), i);
        if (at < 0) {
            out.append(QStringView(text).mid(i));
            break;
        }
        out.append(QStringView(text).mid(i, at - i));
        qsizetype end = 0;
        const QString raw = urlArgument(text, at + 4, &end);
        const std::optional<QString> url = UrlPolicy::clean(raw, UrlPolicy::Context::StyleSheet);
        if (!url || (blockRemote && UrlPolicy::isRemote(*url))) {
            out.append(QStringLiteral("none"));
        } else {
            out.append(QStringLiteral("url(") + cssUrl(*url) + u')');
        }
        i = end;
    }
    // image-set() names images without url(); when remote images are blocked it is made invalid, so the
    // declaration is dropped by the browser.
    if (blockRemote)
        out.replace(QStringLiteral("image-set("), QStringLiteral("blocked-set("), Qt::CaseInsensitive);
    return out;
}
