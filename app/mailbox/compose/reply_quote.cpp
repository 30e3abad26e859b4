/*
 * Builds the quoted copy of an earlier message that goes below a reply or a forward, in plain text
 * and in HTML. headerLines produces the localized header from _who and _date. plain prefixes each
 * body line with "> " for a reply and leaves the body as it is for a forward. html wraps the
 * escaped header and the body in a .vontari-quote div whose blockquote is the selector the earlier
 * message's style sheets are scoped to. The HTML body comes from the message's processed HTML, or
 * from its text when it has no HTML.
 */
#include "mailbox/compose/reply_quote.h"

#include "foundation/localization.h"
#include "mail/protocol/html/mail_html_document.h"
#include "mail/protocol/html/mail_html_processor.h"
#include "mailbox/compose/quoted_styles.h"

#include <QRegularExpression>

namespace {

// What the earlier message's style sheets are kept inside: the quote's own blockquote.
const QString quotedBodySelector = QStringLiteral(".vontari-quote > blockquote");

QString escapeHtml(QString text)
{
    // "&" is replaced first so the entities added for "<" and ">" are not escaped again. Quotes
    // are not replaced, so the result suits element content, not attribute values.
    return text.replace(u'&', QStringLiteral("&amp;"))
        .replace(u'<', QStringLiteral("&lt;"))
        .replace(u'>', QStringLiteral("&gt;"));
}

QString twoDigits(int n)
{
    // Pads to two digits with zeros: 7 becomes "07".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString quotedHtmlBody(const MailMessageItem &message, bool loadRemoteImages)
{
    const std::optional<QString> bodyHtml = message.bodyHtml();
    // A missing or whitespace-only HTML body falls back to the text body, escaped and kept with
    // its line breaks by pre-wrap.
    if (!bodyHtml || bodyHtml->trimmed().isEmpty()) {
        return QStringLiteral("<div style=\"white-space:pre-wrap\">") + escapeHtml(message.bodyText()) +
               QStringLiteral("</div>");
    }
    // A blocked image has no place in a quote that goes to someone else: its placeholder is left out.
    const QString placeholder = MailHtmlProcessor::placeholder(QString());
    QString processed =
        MailHtmlProcessor::process(*bodyHtml, true, QString(), loadRemoteImages).html.remove(placeholder);
    // Inline resources are resolved after processing and before the body is cut out and its styles
    // scoped.
    processed = MailHtmlDocument::resolveCid(processed, message.inlineResources());
    // The body content is cut out first and its style elements are then confined to the quote's
    // blockquote, so the earlier design never reaches the new message's text.
    return QuotedStyles::scope(ReplyQuote::_bodyOf(processed), quotedBodySelector);
}

} // namespace

QString ReplyQuote::_date(const std::optional<QDateTime> &dateTime)
{
    if (!dateTime || !dateTime->isValid())
        return {};
    // Converted to local time before it is split, so day, month and time all come from the same
    // local moment; the year is not padded.
    const QDateTime local = dateTime->toLocalTime();
    const QDate date = local.date();
    const QTime time = local.time();
    return twoDigits(date.day()) + u'/' + twoDigits(date.month()) + u'/' + QString::number(date.year()) +
           u' ' + twoDigits(time.hour()) + u':' + twoDigits(time.minute());
}

QString ReplyQuote::_who(const MailMessageItem &message)
{
    const QString name = message.sender().trimmed();
    const QString email = message.senderEmail().trimmed();
    // With no address the result is the bare name, which may itself be empty.
    if (email.isEmpty())
        return name;
    // A display name that only repeats the address, ignoring case, is dropped, leaving just the
    // bracketed address.
    if (name.isEmpty() || name.compare(email, Qt::CaseInsensitive) == 0)
        return u'<' + email + u'>';
    return name + QStringLiteral(" <") + email + u'>';
}

QStringList ReplyQuote::headerLines(const MailMessageItem &message, bool isForward)
{
    const QString date = _date(message.receivedAt());
    const QString who = _who(message);
    if (!isForward) {
        // Without a date, the reply header is only "<who> wrote:".
        if (date.isEmpty())
            return {who + AppText::tr(QStringLiteral(" wrote:"), QStringLiteral(" shkroi:"))};
        return {AppText::tr(QStringLiteral("On "), QStringLiteral("Më ")) + date + QStringLiteral(", ") +
                who + AppText::tr(QStringLiteral(" wrote:"), QStringLiteral(" shkroi:"))};
    }
    // The forward header always has the banner, From and Subject lines; Date and To are added only
    // when they are known.
    QStringList lines = {
        AppText::tr(QStringLiteral("---------- Forwarded message ----------"),
                    QStringLiteral("---------- Mesazh i përcjellë ----------")),
        AppText::tr(QStringLiteral("From"), QStringLiteral("Nga")) + QStringLiteral(": ") + who,
    };
    if (!date.isEmpty())
        lines.append(AppText::tr(QStringLiteral("Date"), QStringLiteral("Data")) + QStringLiteral(": ") +
                     date);
    lines.append(AppText::tr(QStringLiteral("Subject"), QStringLiteral("Subjekti")) + QStringLiteral(": ") +
                 message.subject());
    const QString to = message.toRecipients();
    if (!to.isEmpty())
        lines.append(AppText::tr(QStringLiteral("To"), QStringLiteral("Për")) + QStringLiteral(": ") + to);
    return lines;
}

QString ReplyQuote::plain(const MailMessageItem &message, bool isForward)
{
    const QString header = headerLines(message, isForward).join(u'\n');
    const QString body = message.bodyText();
    // For a forward, the body follows a blank line and is not quoted.
    if (isForward)
        return header + QStringLiteral("\n\n") + body;
    QStringList quoted;
    // Every line gets "> ", even an empty one, so a body ending in a newline ends with a lone ">
    // ".
    for (const QString &line : body.split(u'\n'))
        quoted.append(QStringLiteral("> ") + line);
    return header + u'\n' + quoted.join(u'\n');
}

QString ReplyQuote::html(const MailMessageItem &message, bool isForward, bool loadRemoteImages)
{
    QStringList header;
    // Each header line is escaped on its own, so the "<address>" from _who shows literally rather
    // than being read as a tag.
    for (const QString &line : headerLines(message, isForward))
        header.append(escapeHtml(line));
    // The outer class and its blockquote are exactly what quotedBodySelector names, so scoped
    // styles reach only the quoted body. A reply gets a left border and indent; a forward gets
    // neither.
    return QStringLiteral("<div class=\"vontari-quote\" style=\"margin-top:18px\">"
                          "<div style=\"color:#5f6368;font-size:13px;margin:0 0 8px\">") +
           header.join(QStringLiteral("<br>")) + QStringLiteral("</div><blockquote type=\"cite\" style=\"") +
           (isForward ? QStringLiteral("margin:0;padding:0")
                      : QStringLiteral("margin:0 0 0 .8ex;border-left:2px solid #c8ccd4;padding-left:1ex")) +
           QStringLiteral("\">") + quotedHtmlBody(message, loadRemoteImages) +
           QStringLiteral("</blockquote></div>");
}

QString ReplyQuote::_bodyOf(const QString &html)
{
    static const QRegularExpression styles(QStringLiteral("<style\\b[^>]*>[\\s\\S]*?</style\\s*>"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression body(QStringLiteral("<body\\b[^>]*>([\\s\\S]*?)(?:</body\\s*>|$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression shell(QStringLiteral("</?(?:html|head)\\b[^>]*>"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Takes the first body element; when its closing tag is missing, the body runs to the end of
    // the text.
    const QRegularExpressionMatch match = body.match(html);
    // Without a body element only the html and head tags are removed; their content, style
    // elements included, stays in place.
    if (!match.hasMatch())
        return QString(html).remove(shell);
    const QString inner = match.captured(1);
    // When the body already contains "<style" (a case-sensitive test), the body is returned alone
    // and style sheets outside it are not added.
    if (inner.contains(QStringLiteral("<style")))
        return inner;
    QString sheets;
    // Otherwise every style element in the whole document, in document order, is put in front of
    // the body's content.
    QRegularExpressionMatchIterator it = styles.globalMatch(html);
    while (it.hasNext())
        sheets += it.next().captured(0);
    return sheets + inner;
}
