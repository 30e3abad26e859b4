/*
 * Decides whether mail HTML is parsed at all: if so, it goes to gumbo and then to HtmlSerialiser;
 * if not, it becomes escaped plain text. withinLimits runs first as a cheap character scan that
 * counts tags and estimates nesting without building a tree. Oversized or deeply nested input
 * therefore never reaches the tree builder. sanitize converts the text to UTF-8 for gumbo and
 * decides from the raw text whether the source was a whole document. It then serialises the tree
 * and frees it once the result is built.
 */
#include "mail/protocol/html/html_sanitizer.h"

#include "mail/protocol/html/css_filter.h"
#include "mail/protocol/html/html_allowlist.h"
#include "mail/protocol/html/html_limits.h"
#include "mail/protocol/html/html_serialiser.h"

#include <QRegularExpression>

#include <gumbo.h>

namespace {

// Names that never raise the nesting estimate: void elements, and elements the parser closes when
// a sibling starts. Counting the second group would make a long flat list or table look deeply
// nested. The comparison ignores case because the scan sees raw tag text.
bool isVoidOrSelfClosing(QStringView name)
{
    static const QStringList names = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link",
                                      "meta", "param", "source", "track", "wbr",
                                      // closed implicitly by their next sibling, so they do not nest
                                      "p", "li", "td", "th", "tr", "dt", "dd", "option", "tbody", "thead",
                                      "tfoot", "colgroup"};
    for (const QString &n : names) {
        if (name.compare(n, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Characters that continue a tag name in the estimating scan; the name ends at the first other
// character, so "<div class" yields "div".
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'-' || c == u':' || c == u'_';
}

} // namespace

bool HtmlSanitizer::withinLimits(const QString &html)
{
    if (html.size() > HtmlLimits::maxInputLength)
        return false;
    qsizetype tags = 0;
    int depth = 0;
    const qsizetype size = html.size();
    // Stops one short of the end so that html.at(i + 1) is always in range; a trailing "<" is
    // ignored.
    for (qsizetype i = 0; i + 1 < size; ++i) {
        if (html.at(i) != u'<')
            continue;
        const bool closing = html.at(i + 1) == u'/';
        qsizetype start = closing ? i + 2 : i + 1;
        // Only "<" or "</" followed by a letter counts as a tag, so text such as "a < b" or "<!--"
        // adds nothing.
        if (start >= size || !html.at(start).isLetter())
            continue;
        qsizetype end = start;
        while (end < size && isNameChar(html.at(end)))
            ++end;
        // Void and implicitly closed tags still count toward maxTagCount, even though they leave
        // the depth alone.
        if (++tags > HtmlLimits::maxTagCount)
            return false;
        const QStringView name = QStringView(html).mid(start, end - start);
        if (isVoidOrSelfClosing(name))
            continue;
        if (closing) {
            // Clamped at zero so that stray end tags cannot build credit for later nesting.
            // Example: "</b></b><i><i>" ends at depth 2, not 0.
            depth = std::max(0, depth - 1);
        } else if (++depth > HtmlLimits::maxNestingEstimate) {
            return false;
        }
        // Resumes scanning just after the name; the loop's increment moves i to end.
        i = end - 1;
    }
    return true;
}

QString HtmlSanitizer::plainTextFallback(const QString &html)
{
    QString text;
    text.reserve(html.size());
    bool inTag = false;
    for (qsizetype i = 0; i < html.size(); ++i) {
        const QChar c = html.at(i);
        if (inTag) {
            if (c == u'>')
                inTag = false;
            continue;
        }
        // A "<" starts a skipped tag only when a letter, "/" or "!" follows; everything up to the
        // next ">" is then dropped.
        if (c == u'<' && i + 1 < html.size() &&
            (html.at(i + 1).isLetter() || html.at(i + 1) == u'/' || html.at(i + 1) == u'!')) {
            inTag = true;
            continue;
        }
        // Any other angle bracket is escaped. "&" stays as written when a letter, digit or "#"
        // follows, so entities keep their meaning, and is escaped otherwise. NUL characters are
        // dropped.
        if (c == u'<')
            text.append(QStringLiteral("&lt;"));
        else if (c == u'>')
            text.append(QStringLiteral("&gt;"));
        else if (c == u'&' &&
                 (i + 1 >= html.size() || !(html.at(i + 1).isLetterOrNumber() || html.at(i + 1) == u'#')))
            text.append(QStringLiteral("&amp;"));
        else if (c.unicode() != 0)
            text.append(c);
    }
    // pre-wrap keeps the line breaks and runs of spaces of the stripped text visible.
    return QStringLiteral("<div style=\"white-space: pre-wrap\">") + text + QStringLiteral("</div>");
}

QString HtmlSanitizer::sanitize(const QString &html, bool blockRemote)
{
    if (!withinLimits(html))
        return plainTextFallback(html);
    // gumbo reads UTF-8 bytes with an explicit length, and its tag and attribute pieces point into
    // this buffer. utf8 must therefore stay alive until serialising is done.
    const QByteArray utf8 = html.toUtf8();
    GumboOutput *output =
        gumbo_parse_with_options(&kGumboDefaultOptions, utf8.constData(), static_cast<size_t>(utf8.size()));
    if (!output)
        return plainTextFallback(html);
    // Document mode is decided from whether the raw source has an html start tag, because the
    // parsed tree always has an html element.
    static const QRegularExpression documentTag(QStringLiteral("<html[\\s>]"),
                                                QRegularExpression::CaseInsensitiveOption);
    HtmlSerialiser serialiser(blockRemote);
    const QString result = serialiser.serialise(*output, documentTag.match(html).hasMatch());
    // Freed only after serialising, since the serialiser reads nodes and string pieces owned by
    // the output.
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return result;
}
