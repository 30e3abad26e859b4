/*
 * Turns a processed message body into HTML for Qt's rich-text renderer. build() puts the style
 * block (base rules plus theme rules) first, wraps the body in a div, and runs two passes over it:
 * fitLayoutContainers rewrites wide container tags to width 100%, then stripResources drops
 * resource attributes and CSS url() values that are neither data: nor, when remote images are
 * allowed, http(s). Both passes are regex scans over raw text: matches are rewritten and the spans
 * between them are copied unchanged into a new string.
 */
#include "native_mail_html.h"

#include <QRegularExpression>

namespace {

using RE = QRegularExpression;

// Rules that hold for every theme: font and line height, wrapping of long words, and max-width
// caps on media, tables and containers so that nothing widens the view. The !important caps
// outrank the sender's own non-important inline widths.
QString baseStyle()
{
    return QStringLiteral(
        "* { box-sizing: border-box; }\n"
        "p, span, a, li, td, th, div { overflow-wrap: break-word; word-wrap: break-word; }\n"
        "body { margin: 0; padding: 0; font-family: -apple-system, BlinkMacSystemFont, \"Segoe UI\", Roboto, "
        "Helvetica, Arial, sans-serif; font-size: 16px; line-height: 1.55; }\n"
        "img, svg, video { max-width: 100% !important; height: auto !important; }\n"
        "/* Sender table widths stay; they are only stopped from overflowing. */\n"
        "table { max-width: 100%; border-collapse: collapse; }\n"
        "[width], div, section, article, main { max-width: 100% !important; }\n"
        "pre, code { white-space: pre-wrap !important; word-break: break-word !important; }\n"
        "blockquote { margin-left: 0; padding: 12px 16px; border-left: 3px solid #98a2b3; }\n"
        ".vontari-remote-image-placeholder { margin: 8px 0; padding: 14px; text-align: center; "
        "border: 1px dashed #98a2b3; border-radius: 10px; color: #667085; background: #f8fafc; }\n"
        ".vontari-remote-image-icon { font-size: 22px; margin-bottom: 4px; }\n");
}

// The original mode only sets a white page and dark text and leaves the sender's colours. The
// light and dark modes force text colour on the listed elements and make their backgrounds
// transparent with !important, so only the body colour shows through.
QString themeStyle(MailReaderThemeMode theme)
{
    static const QString elements =
        QStringLiteral("body, div, p, span, td, th, li, blockquote, h1, h2, h3, h4, h5, h6");
    switch (theme) {
    case MailReaderThemeMode::original:
        return QStringLiteral("body { background: #ffffff; color: #171717; }\n");
    case MailReaderThemeMode::light:
        return elements +
               QStringLiteral(" { background: transparent !important; color: #171717 !important; }\n"
                              "body { background: #ffffff !important; }\n"
                              "a { color: #175cd3 !important; }\n");
    case MailReaderThemeMode::dark:
        return elements + QStringLiteral(" { background: transparent !important; color: #f2f4f7 !important; "
                                         "border-color: #475467 !important; }\n"
                                         "body { background: #151719 !important; }\n"
                                         "a { color: #84adff !important; }\n"
                                         "blockquote { background: #202326 !important; }\n");
    }
    // A value outside the three enumerators gets no theme rules, only the base style.
    return {};
}

// Finds name=value in one tag's attribute text, with a double-quoted, single-quoted or bare value.
// The name must start the text or follow whitespace, so width does not match inside max-width or
// data-width. For ` style='a:b' width=600` and the name width it returns "600"; an absent
// attribute gives an empty string.
QString attributeValue(const QString &attributes, const QString &name)
{
    const RE pattern(QStringLiteral("(?:^|\\s)%1\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))").arg(name),
                     RE::CaseInsensitiveOption);
    const auto match = pattern.match(attributes);
    if (!match.hasMatch())
        return {};
    for (int group = 1; group <= 3; ++group) {
        if (match.capturedStart(group) >= 0)
            return match.captured(group);
    }
    return {};
}

bool keepsResource(const QString &value, bool allowRemoteImages)
{
    const QString v = value.trimmed().toLower();
    if (v.startsWith(QLatin1String("data:")))
        return true;
    return allowRemoteImages &&
           (v.startsWith(QLatin1String("http://")) || v.startsWith(QLatin1String("https://")) ||
            v.startsWith(QLatin1String("//")));
}

} // namespace

QString NativeMailHtml::styleBlock(MailReaderThemeMode theme)
{
    return QStringLiteral("<style>\n") + baseStyle() + themeStyle(theme) + QStringLiteral("</style>\n");
}

QString NativeMailHtml::build(const QString &processedHtml, MailReaderThemeMode theme, bool allowRemoteImages)
{
    return styleBlock(theme) + QStringLiteral("<div>") +
           stripResources(fitLayoutContainers(processedHtml), allowRemoteImages) + QStringLiteral("</div>");
}

bool NativeMailHtml::isLayoutContainer(const QString &widthAttribute, const QString &styleAttribute)
{
    QString width = widthAttribute.trimmed();
    // The suffix is matched ignoring case, so "600PX" also becomes 600.
    if (width.endsWith(QLatin1String("px"), Qt::CaseInsensitive))
        width.chop(2);
    bool ok = false;
    const double attributeWidth = width.toDouble(&ok);
    if (ok && attributeWidth >= 400)
        return true;
    // Each declaration is tried in turn. In "padding:0; max-width: 640px" the second declaration
    // matches because it follows a semicolon. Only px values count, so "width: 50em" or
    // "width:100%" never make a container, and min-width is ignored because only width or max- may
    // follow the separator.
    static const RE styleWidth(QStringLiteral("(?:^|;)\\s*(?:max-)?width\\s*:\\s*(\\d+(?:\\.\\d+)?)px"),
                               RE::CaseInsensitiveOption);
    auto it = styleWidth.globalMatch(styleAttribute);
    while (it.hasNext()) {
        if (it.next().captured(1).toDouble() >= 400)
            return true;
    }
    return false;
}

QString NativeMailHtml::fitLayoutContainers(const QString &html)
{
    // Only opening tags with exactly these names match; the \b keeps longer names such as <tbody>
    // or <tablet> out. Group 1 is the tag name as written and group 2 is the attribute text up to
    // the first >.
    static const RE tag(QStringLiteral("<(table|td|th|div|center|section|article|main)\\b([^>]*)>"),
                        RE::CaseInsensitiveOption);
    // Removes each width attribute in any quoting, together with its leading whitespace, so the
    // single width="100%" appended below is the only one left. CSS inside style uses a colon, so a
    // width declaration there stays.
    static const RE widthAttribute(QStringLiteral("\\s+width\\s*=\\s*(?:\"[^\"]*\"|'[^']*'|[^\\s>]+)"),
                                   RE::CaseInsensitiveOption);
    QString out;
    out.reserve(html.size());
    qsizetype last = 0;
    auto it = tag.globalMatch(html);
    while (it.hasNext()) {
        const auto match = it.next();
        const QString attributes = match.captured(2);
        // Text between the previous tag and this one is copied unchanged.
        out += QStringView(html).mid(last, match.capturedStart() - last);
        if (isLayoutContainer(attributeValue(attributes, QStringLiteral("width")),
                              attributeValue(attributes, QStringLiteral("style")))) {
            QString rest = attributes;
            rest.remove(widthAttribute);
            // A self-closing tag keeps its slash after the new attribute: `<td width=700 />`
            // leaves " /" once the width is removed, loses the slash, and becomes `<td
            // width="100%"/>`.
            const bool selfClosing = rest.endsWith(QLatin1Char('/'));
            if (selfClosing)
                rest.chop(1);
            out += QLatin1Char('<') + match.captured(1) + rest + QStringLiteral(" width=\"100%\"") +
                   (selfClosing ? QStringLiteral("/>") : QStringLiteral(">"));
        } else {
            out += match.captured(0);
        }
        // The next copy starts just after this tag, whether it was rewritten or kept.
        last = match.capturedEnd();
    }
    // The text after the last tag; with no matches at all this is the whole input.
    out += QStringView(html).mid(last);
    return out;
}

QString NativeMailHtml::stripResources(const QString &html, bool allowRemoteImages)
{
    // Matches a resource attribute with its leading whitespace and its value in any quoting. A
    // kept match is copied whole; a dropped one vanishes with its space, so ` src="cid:logo"` is
    // removed. srcset is judged only by how its text begins.
    static const RE resourceAttribute(
        QStringLiteral(
            "\\s+(src|srcset|background|poster|lowsrc|dynsrc)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"),
        RE::CaseInsensitiveOption);
    QString out;
    out.reserve(html.size());
    qsizetype last = 0;
    auto it = resourceAttribute.globalMatch(html);
    while (it.hasNext()) {
        const auto match = it.next();
        QString value;
        // Only one of the three value groups takes part in any match, so the loop leaves value set
        // to that one.
        for (int group = 2; group <= 4; ++group) {
            if (match.capturedStart(group) >= 0)
                value = match.captured(group);
        }
        out += QStringView(html).mid(last, match.capturedStart() - last);
        if (keepsResource(value, allowRemoteImages))
            out += match.captured(0);
        last = match.capturedEnd();
    }
    out += QStringView(html).mid(last);

    // @import rules are removed whatever they point at, even when remote images are allowed,
    // because keepsResource is not consulted for them.
    static const RE import(QStringLiteral("@import[^;<]*;?"), RE::CaseInsensitiveOption);
    out.remove(import);
    // The opening quote in group 1 must also close the value (\1), so url("x"), url('x') and
    // url(x) all match. A refused value is replaced by the keyword none: background:url(cid:a)
    // becomes background:none.
    static const RE cssUrl(QStringLiteral("url\\(\\s*([\"']?)([^)\"']*)\\1\\s*\\)"),
                           RE::CaseInsensitiveOption);
    QString result;
    result.reserve(out.size());
    last = 0;
    auto urls = cssUrl.globalMatch(out);
    while (urls.hasNext()) {
        const auto match = urls.next();
        result += QStringView(out).mid(last, match.capturedStart() - last);
        result +=
            keepsResource(match.captured(2), allowRemoteImages) ? match.captured(0) : QStringLiteral("none");
        last = match.capturedEnd();
    }
    result += QStringView(out).mid(last);
    // The url() pass scans the text left by the attribute and @import passes, so it sees only what
    // those passes kept.
    return result;
}
