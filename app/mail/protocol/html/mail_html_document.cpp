/*
 * Builds the page shown for a mail from HTML that has already been sanitised. build first swaps
 * cid: references for data URIs from the inline attachments, then strips every target attribute.
 * It then adds a generated head: meta tags with a Content-Security-Policy whose image sources
 * depend on whether remote images are allowed, the base style sheet and, on request, the dark
 * inversion rules. Where that head goes depends on whether the input already has html and head
 * tags.
 */
#include "mail/protocol/html/mail_html_document.h"

#include "mail/protocol/html/html_serialiser.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

using Rx = QRegularExpression;

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Percent-decoding as UTF-8; nothing when a sequence is malformed or the bytes are not UTF-8.
std::optional<QString> percentDecoded(const QString &text)
{
    // Every "%" needs two hex digits after it; "a%2" or "%zz" rejects the whole text, and the
    // caller then falls back to the raw form.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'%')
            continue;
        if (i + 2 >= text.size() || !isHexDigit(text.at(i + 1)) || !isHexDigit(text.at(i + 2)))
            return std::nullopt;
    }
    // fromPercentEncoding works on bytes, so the result is checked as UTF-8 in a separate step; an
    // invalid sequence such as a lone "%FF" sets hasError.
    const QByteArray bytes = QByteArray::fromPercentEncoding(text.toUtf8());
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

// The policy is split around img-src so that head() can insert the allowed image sources between
// the two halves.
const char *const metaBlockStart =
    "<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src ";
const char *const metaBlockEnd = "; style-src 'unsafe-inline' https: http:; font-src https: http: data:; "
                                 "media-src data:; script-src 'none'; "
                                 "form-action 'none'; base-uri 'none'\">\n"
                                 "<meta name=\"referrer\" content=\"no-referrer\">\n";

const char *const baseStyle =
    "\n<style>\n"
    "  html { -webkit-text-size-adjust: 100%; text-size-adjust: 100%; }\n"
    "  html, body { margin: 0; padding: 0; background: #ffffff; }\n"
    "  body {\n"
    "    padding: 12px 14px 20px;\n"
    "    color: #171717;\n"
    "    font: 15px/1.5 -apple-system, BlinkMacSystemFont, \"Segoe UI\", Roboto, Helvetica, Arial, "
    "sans-serif;\n"
    "    overflow-wrap: break-word;\n"
    "    word-wrap: break-word;\n"
    "  }\n"
    "  img { max-width: 100%; height: auto; }\n"
    "  pre { white-space: pre-wrap; }\n"
    "  blockquote { margin: 0 0 0 4px; padding-left: 12px; border-left: 3px solid #d0d5dd; }\n"
    "  a { color: #175cd3; }\n"
    "  .vontari-remote-image-placeholder {\n"
    "    margin: 8px 0; padding: 12px; text-align: center; border: 1px dashed #98a2b3;\n"
    "    border-radius: 10px; color: #667085; background: #f8fafc; font-size: 13px;\n"
    "  }\n"
    "  @media (max-width: 640px) {\n"
    "    /* On narrow screens wide newsletters keep their own layout and the whole mail is zoomed out\n"
    "       instead: squeezing their tables made prices and banner texts overlap. */\n"
    "    body { padding: 8px 8px 16px; }\n"
    "    pre, code { white-space: pre-wrap !important; word-break: break-word; }\n"
    "  }";

// Dark mode inverts the whole page, then inverts images, pictures, videos and elements with inline
// background images a second time. The two inversions leave them close to their own colours.
const char *const darkRules =
    "\n  html { filter: invert(1) hue-rotate(180deg); background: #ffffff; }"
    "\n  img, picture, video, [style*=\"background-image\"] { filter: invert(1) hue-rotate(180deg); }";

} // namespace

QString MailHtmlDocument::resolveCid(const QString &html, const QList<MailAttachmentItem> &inlineResources)
{
    // Returns the input unchanged when there are no resources or no "cid:" in any case.
    if (inlineResources.isEmpty() || !html.toLower().contains(QStringLiteral("cid:")))
        return html;
    QHash<QString, QString> dataUris;
    for (const MailAttachmentItem &resource : inlineResources) {
        // Ids are matched trimmed and lowercased on both sides. Resources without an id or data
        // are skipped, and a missing MIME type defaults to image/png. A later resource with the
        // same id replaces the earlier one.
        const QString id = resource.contentId.value_or(QString()).trimmed().toLower();
        if (id.isEmpty() || !resource.data || resource.data->isEmpty())
            continue;
        const QString mimeType =
            resource.mimeType.isEmpty() ? QStringLiteral("image/png") : resource.mimeType;
        dataUris.insert(id, QStringLiteral("data:") + mimeType + QStringLiteral(";base64,") +
                                QString::fromLatin1(resource.data->toBase64()));
    }
    if (dataUris.isEmpty())
        return html;

    // A reference runs from "cid:" to the first quote, whitespace, ")" or ">", so it ends at an
    // attribute's closing quote or a CSS url's parenthesis.
    static const Rx reference(QStringLiteral("cid:([^\"'\\s)>]+)"), Rx::CaseInsensitiveOption);
    QString out;
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = reference.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // The id is still in the serialiser's escaped form, so it is unescaped and then
        // percent-decoded before lookup. Example: "img%201&#61;x" gives the key "img 1=x".
        const QString raw = HtmlSerialiser::unescape(match.captured(1));
        const QString key = percentDecoded(raw).value_or(raw).trimmed().toLower();
        out.append(QStringView(html).mid(last, match.capturedStart() - last));
        const auto hit = dataUris.constFind(key);
        // Unknown ids keep their original text, so the reference stays as written.
        out.append(hit != dataUris.constEnd() ? *hit : match.captured(0));
        last = match.capturedEnd();
    }
    out.append(QStringView(html).mid(last));
    return out;
}

QString MailHtmlDocument::head(bool allowRemoteImages, bool darkInvert)
{
    QString text = QString::fromUtf8(metaBlockStart);
    // Remote image sources enter img-src only when allowed; data: and blob: are always allowed.
    text.append(allowRemoteImages ? QStringLiteral("data: blob: https: http:")
                                  : QStringLiteral("data: blob:"));
    text.append(QString::fromUtf8(metaBlockEnd));
    text.append(QString::fromUtf8(baseStyle));
    if (darkInvert)
        text.append(QString::fromUtf8(darkRules));
    text.append(QStringLiteral("\n</style>\n"));
    return text;
}

QString MailHtmlDocument::build(bool allowRemoteImages, bool darkInvert,
                                const QList<MailAttachmentItem> &inlineResources, const QString &html)
{
    static const Rx targets(QStringLiteral("\\s+target\\s*=\\s*(?:\"[^\"]*\"|'[^']*'|[^\\s>]+)"),
                            Rx::CaseInsensitiveOption);
    static const Rx htmlTag(QStringLiteral("<html[\\s>]"), Rx::CaseInsensitiveOption);
    static const Rx headTag(QStringLiteral("<head(\\s[^>]*)?>"), Rx::CaseInsensitiveOption);
    static const Rx openingHtmlTag(QStringLiteral("<html(\\s[^>]*)?>"), Rx::CaseInsensitiveOption);

    QString body = resolveCid(html, inlineResources);
    // target attributes are removed whether quoted or not.
    body.remove(targets);
    const QString headText = head(allowRemoteImages, darkInvert);
    // Without an html tag the content is taken as a body fragment and wrapped in a whole document.
    if (!htmlTag.match(body).hasMatch()) {
        return QStringLiteral("<!DOCTYPE html><html><head>") + headText + QStringLiteral("</head><body>") +
               body + QStringLiteral("</body></html>");
    }
    const QRegularExpressionMatch headMatch = headTag.match(body);
    // The head text goes right after the head start tag. The mail's own style elements then come
    // after the base style and win where specificity is equal.
    if (headMatch.hasMatch())
        return body.insert(headMatch.capturedEnd(), headText);
    const QRegularExpressionMatch htmlMatch = openingHtmlTag.match(body);
    // With an html tag but no head, a head is inserted after the html start tag; if no html start
    // tag matches either, the content is returned with no head added.
    if (htmlMatch.hasMatch())
        return body.insert(htmlMatch.capturedEnd(),
                           QStringLiteral("<head>") + headText + QStringLiteral("</head>"));
    return body;
}
