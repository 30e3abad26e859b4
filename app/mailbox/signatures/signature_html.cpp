/*
 * Both functions are regular-expression passes over the sanitiser's output. cleanSignatureHtml
 * trims, sanitises, keeps the body's inner content when a body tag is present, and strips leftover
 * document-level tags. signatureTextFromHtml starts from that result and turns it into lines of
 * text.
 */
#include "mailbox/signatures/signature_html.h"

#include "mail/protocol/html/html_sanitizer.h"
#include "mail/protocol/text/html_text.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

QRegularExpression caseless(const char *pattern)
{
    return QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::CaseInsensitiveOption);
}

} // namespace

QString cleanSignatureHtml(const QString &html)
{
    const QString trimmed = html.trimmed();
    // Blank input returns "" without reaching the sanitiser.
    if (trimmed.isEmpty())
        return trimmed;
    // Remote images stay (a signature's logo is usually one); the reader blocks them on the other side.
    QString clean = HtmlSanitizer::sanitize(trimmed, false).trimmed();

    // The lazy capture ends at the first </body> or at the end of the string, so an unclosed body
    // keeps everything after its opening tag; "<body><b>Hi</b></body>" gives "<b>Hi</b>".
    static const QRegularExpression body = caseless("<body\\b[^>]*>([\\s\\S]*?)(</body>|$)");
    const QRegularExpressionMatch match = body.match(clean);
    if (match.hasMatch())
        clean = match.captured(1);
    // These are applied even when no body tag matched, so a fragment carrying a stray meta or
    // title tag loses it.
    static const QRegularExpression removed[] = {
        caseless("<!DOCTYPE[^>]*>"),
        caseless("<head\\b[\\s\\S]*?</head>"),
        caseless("<title\\b[\\s\\S]*?</title>"),
        caseless("<script\\b[\\s\\S]*?</script>"),
        caseless("</?(html|meta|link)\\b[^>]*>"),
    };
    for (const QRegularExpression &pattern : removed)
        clean.remove(pattern);
    return clean.trimmed();
}

QString signatureTextFromHtml(const QString &html)
{
    QString text = cleanSignatureHtml(html);
    // Style blocks are dropped before the tag pass, which would otherwise leave their rules behind
    // as text.
    static const QRegularExpression style = caseless("<style\\b[\\s\\S]*?</style>");
    static const QRegularExpression lineBreak = caseless("<br\\s*/?>");
    static const QRegularExpression blockEnd = caseless("</(p|div|tr|h[1-6]|li|table)>");
    static const QRegularExpression cellEnd = caseless("</t[dh]>");
    static const QRegularExpression tag(QStringLiteral("<[^>]+>"));
    text.remove(style);
    text.replace(lineBreak, QStringLiteral("\n"));
    text.replace(blockEnd, QStringLiteral("\n"));
    // For example, "<tr><td>A</td><td>B</td></tr>" becomes "A B \n", which the line pass below
    // trims to "A B".
    text.replace(cellEnd, QStringLiteral(" "));
    text.remove(tag);
    // One pass over every reference: "&amp;lt;" is the text "&lt;", never "<".
    text = HtmlText::decodeEntities(text);

    // The no-break space is included, so a decoded "&nbsp;" collapses and trims like a plain
    // space.
    static const QRegularExpression spaces(QStringLiteral("[ \\t\\x{00A0}]+"));
    QStringList lines;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line.replace(spaces, QStringLiteral(" "));
        line = line.trimmed();
        // Lines left empty, such as those from "<p></p>", are dropped.
        if (!line.isEmpty())
            lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}
