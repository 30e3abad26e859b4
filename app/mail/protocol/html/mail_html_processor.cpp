/*
 * Turns mail HTML into HTML the reader can show. The input first goes through HtmlSanitizer, and
 * then through a fixed chain of regex removals and rewrites. The removals take out scripts,
 * importing styles, active elements, head tags, event handlers and script or HTML data URLs. When
 * the flags ask for it, the chain also strips tracking images and replaces remote images and CSS
 * url() values. Every pattern is a function-local static, compiled once on first use.
 * hasRemoteImages shares no state with process and runs its own looser patterns over the
 * unprocessed HTML.
 */
#include "mail/protocol/html/mail_html_processor.h"

#include "mail/protocol/html/html_sanitizer.h"

#include <QRegularExpression>

namespace {

using Rx = QRegularExpression;
constexpr auto caseless = Rx::CaseInsensitiveOption;
// DotMatchesEverything lets the lazy ".*?" in the element patterns span line breaks, so a script
// or form whose body has newlines is still removed as one piece.
constexpr auto caselessDotAll = Rx::CaseInsensitiveOption | Rx::DotMatchesEverythingOption;

QString removeAll(QString text, const Rx &pattern)
{
    return text.remove(pattern);
}

// Every match replaced by a fixed text, inserted verbatim.
QString replaceVerbatim(const QString &text, const Rx &pattern, const QString &replacement)
{
    // The output is built by hand because QString::replace with a pattern would expand "\1"-style
    // sequences in the replacement. That would also expand them in the caller's blockedImageText.
    // Here the replacement goes in literally.
    QString out;
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Copies the untouched stretch between the end of the previous match and the start of this
        // one.
        out.append(QStringView(text).mid(last, match.capturedStart() - last));
        out.append(replacement);
        last = match.capturedEnd();
    }
    // Copies the tail after the last match. With no match at all, the result equals the input.
    out.append(QStringView(text).mid(last));
    return out;
}

} // namespace

QString MailHtmlProcessor::placeholder(const QString &blockedImageText)
{
    // The same markup is inserted once for every blocked img or source tag, with blockedImageText
    // placed between the inner div tags as given.
    return QStringLiteral("<div class=\"vontari-remote-image-placeholder\">\n"
                          "  <div class=\"vontari-remote-image-icon\">&#128444;</div>\n"
                          "  <div>") +
           blockedImageText + QStringLiteral("</div>\n</div>\n");
}

MailHtmlProcessingResult MailHtmlProcessor::process(const QString &html, bool removeTrackingPixels,
                                                    const QString &blockedImageText, bool loadRemoteImages)
{
    // The lazy body stops at the first closing script tag, so two scripts with text between them
    // are removed separately and the text between them stays.
    static const Rx scripts(QStringLiteral("<script\\b[^>]*>.*?</script\\s*>"), caselessDotAll);
    // Removes a whole style block whose content starts with @import. There is no DotAll option
    // here, so [\s\S] is what lets the body span lines.
    static const Rx importingStyles(QStringLiteral("<style\\b[^>]*>\\s*@import[\\s\\S]*?</style\\s*>"),
                                    caseless);
    // The \1 back reference requires the closing tag to match the opening one, so "<form
    // ...>...</form>" goes as a whole, contents included.
    static const Rx activeElements(
        QStringLiteral("<(iframe|frame|object|embed|applet|form|input|button|textarea|select|video|audio)\\b"
                       "[^>]*>.*?</\\1\\s*>"),
        caselessDotAll);
    // Runs after the element pass to catch leftover opening tags that are self-closing or never
    // closed, such as a lone "<input ...>".
    static const Rx activeTags(
        QStringLiteral("<(iframe|frame|object|embed|applet|form|input|button|textarea|select|video|audio)\\b"
                       "[^>]*/?>"),
        caseless);
    static const Rx headTags(QStringLiteral("<(meta|base|link)\\b[^>]*>"), caseless);
    // Takes the leading whitespace along with the attribute, so ' onclick="x()"' leaves no gap.
    // The value may be double-quoted, single-quoted or bare.
    static const Rx eventHandlers(QStringLiteral("\\s+on[a-z]+\\s*=\\s*(?:\"[^\"]*\"|'[^']*'|[^\\s>]+)"),
                                  caseless);
    // Drops the whole attribute when its quoted value starts with javascript:, vbscript: or file:.
    // The \1 makes the value end at the same kind of quote it opened with.
    static const Rx scriptUrls(
        QStringLiteral("\\s+(?:href|src|action|formaction)\\s*=\\s*([\"'])\\s*(?:javascript|vbscript|file):"
                       "[\\s\\S]*?\\1"),
        caseless);
    static const Rx htmlDataUrls(
        QStringLiteral("\\s+(?:href|src)\\s*=\\s*([\"'])\\s*data:text/html[\\s\\S]*?\\1"), caseless);
    static const Rx protocolRelative(QStringLiteral("(src|srcset|background|href)\\s*=\\s*([\"'])//"),
                                     caseless);
    // A width or height of exactly 1 (optionally "px"): the 1 must not start a longer size such as "120" or
    // "100%", or every image of such a size would go as a tracker.
    static const Rx trackingPixels(
        QStringLiteral(
            "<img\\b(?=[^>]*(?:width\\s*=\\s*[\"']?1(?:px)?(?![0-9.%])[\"']?|"
            "height\\s*=\\s*[\"']?1(?:px)?(?![0-9.%])[\"']?|"
            "style\\s*=\\s*[\"'][^\"']*(?:display\\s*:\\s*none|visibility\\s*:\\s*hidden)))[^>]*>"),
        caseless);
    // The groups are captured but replaceVerbatim ignores them, so the whole img or source tag is
    // replaced by the placeholder. Only quoted http, https or protocol-relative values match.
    static const Rx remoteImages(
        QStringLiteral(
            "<(img|source)\\b([^>]*?)\\b(src|srcset)\\s*=\\s*([\"'])((?:https?:)?//[^\"']+)\\4([^>]*)>"),
        caseless);
    static const Rx remoteCssUrls(QStringLiteral("url\\(\\s*[\"']?(?:https?:)?//[^)]+\\)"), caseless);

    QString text = html;
    // NUL characters are dropped first, so none reach the sanitiser or the patterns.
    text.remove(QChar(u'\0'));
    // The sanitiser runs before the regex passes, and those passes all work on its output.
    text = HtmlSanitizer::sanitize(text, !loadRemoteImages);
    text = removeAll(text, scripts);
    text = removeAll(text, importingStyles);
    text = removeAll(text, activeElements);
    text = removeAll(text, activeTags);
    text = removeAll(text, headTags);
    text = removeAll(text, eventHandlers);
    text = removeAll(text, scriptUrls);
    text = removeAll(text, htmlDataUrls);
    text.replace(protocolRelative, QStringLiteral("\\1=\\2https://"));
    // The tracker lookahead also accepts style attributes with display:none or visibility:hidden.
    // The whole img tag is removed, not replaced.
    if (removeTrackingPixels)
        text = removeAll(text, trackingPixels);
    if (!loadRemoteImages) {
        text = replaceVerbatim(text, remoteImages, placeholder(blockedImageText));
        text.replace(remoteCssUrls, QStringLiteral("none"));
    }
    return MailHtmlProcessingResult{text};
}

// Only reports whether a match exists. Unlike process, it also counts CSS background and inline
// style urls on the raw input.
bool MailHtmlProcessor::hasRemoteImages(const QString &html)
{
    static const Rx images(
        QStringLiteral("<(?:img|source)\\b[^>]+(?:src|srcset)\\s*=\\s*[\"'](?:https?:)?//"), caseless);
    // Matches a background or background-image declaration, or any style attribute, whose url()
    // points at http, https or a "//" host.
    static const Rx backgrounds(
        QStringLiteral("(?:background(?:-image)?\\s*:|style\\s*=\\s*[\"'][^\"']*)[^;}\"']*url\\(\\s*[\"']?"
                       "(?:https?:)?//"),
        caseless);
    return images.match(html).hasMatch() || backgrounds.match(html).hasMatch();
}
