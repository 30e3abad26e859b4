/*
 * Builds the HTML and plain bodies of an outgoing message from the user's text, the account
 * signature and an optional quote, adding the same parts in the same order to both.
 * withoutSignatureText strips a signature already at the end of the text before compose appends it
 * again. plainToHtml is the single path by which text is escaped into HTML, and formatSize renders
 * byte counts for display.
 */
#include "mailbox/compose/compose_bodies.h"

#include "mailbox/compose/reply_quote.h"

namespace {

QString withoutTrailingSpace(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

} // namespace

QString ComposeSignature::htmlBlock() const
{
    if (!html.isEmpty())
        return QStringLiteral("<div class=\"vontari-signature\">") + html + QStringLiteral("</div>");
    return ComposeBodies::plainToHtml(text);
}

QString ComposeBodies::withoutSignatureText(const QString &body, const QString &signatureText)
{
    if (signatureText.isEmpty())
        return body;
    // The last occurrence is used, and only when nothing but white space follows it, so a
    // signature quoted earlier in the text stays.
    const qsizetype at = body.lastIndexOf(signatureText);
    if (at < 0 || !body.mid(at + signatureText.size()).trimmed().isEmpty())
        return body;
    return withoutTrailingSpace(body.left(at));
}

QString ComposeBodies::plainToHtml(const QString &text)
{
    QString escaped = text;
    // Line ends are unified first, so CRLF gives one <br> rather than two. & is escaped before <
    // and >, so their entities are not escaped a second time.
    escaped.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    escaped.replace(u'&', QStringLiteral("&amp;"))
        .replace(u'<', QStringLiteral("&lt;"))
        .replace(u'>', QStringLiteral("&gt;"))
        .replace(u'\n', QStringLiteral("<br>"));
    return QStringLiteral("<div style=\"font-family:Arial,sans-serif;font-size:15px;line-height:1.55\">") +
           escaped + QStringLiteral("</div>");
}

ComposedBodies ComposeBodies::compose(const QString &body, const ComposeSignature &signature,
                                      bool signatureEnabled, const std::optional<ComposeQuote> &quote)
{
    // Because a signature already ending the text is stripped first, text that already carries it
    // gets it only once.
    const QString base = withoutTrailingSpace(withoutSignatureText(body, signature.text));
    const bool withSignature = signatureEnabled && signature.hasSignature();

    ComposedBodies out{plainToHtml(base), base};
    if (withSignature) {
        // A signature with HTML only adds nothing to the plain body.
        if (!signature.text.isEmpty())
            out.plain += QStringLiteral("\n\n") + signature.text;
        out.html += QStringLiteral("<br><br>") + signature.htmlBlock();
    }
    if (quote) {
        out.plain += QStringLiteral("\n\n") + ReplyQuote::plain(quote->message, quote->isForward);
        out.html += ReplyQuote::html(quote->message, quote->isForward, quote->loadRemoteImages);
    }
    return out;
}

QString ComposeBodies::formatSize(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    // The thresholds are 1024 and 1,048,576 bytes: 1023 gives "1023 B", 1536 gives "1.5 KB",
    // 2,097,152 gives "2.0 MB".
    if (bytes >= 1'048'576)
        return QString::number(double(bytes) / 1'048'576.0, 'f', 1) + QStringLiteral(" MB");
    return QString::number(double(bytes) / 1024.0, 'f', 1) + QStringLiteral(" KB");
}
