/*
 * Holds a displayed message and derives its reader texts on demand. The sender, subject, preview,
 * cached bodies and attachment texts pass through SafeText::wellFormed in the constructor, and
 * copyWith and the default constructor build through it too. Bodies prefer the cached text and
 * otherwise decode the MIME message each time they are asked for; nothing decoded is stored back.
 * Recipients prefer the raw header text over the parsed address list.
 */
#include "mail/protocol/records/mail_message_item.h"

#include "foundation/localization.h"
#include "mail/protocol/text/safe_text.h"

#include <QRegularExpression>

namespace {
// An absent text stays absent rather than becoming an empty string.
std::optional<QString> wellFormed(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    return SafeText::wellFormed(*text);
}

// Only the texts are normalised; data and size are left as they are.
MailAttachmentItem wellFormed(MailAttachmentItem item)
{
    item.fileName = SafeText::wellFormed(item.fileName);
    item.mimeType = SafeText::wellFormed(item.mimeType);
    item.contentId = wellFormed(item.contentId);
    return item;
}

// A non-blank header wins, keeping the sender's own formatting; the parsed addresses are joined
// only when the header is blank.
QString recipients(const QString &header, const QList<MailAddress> &addresses)
{
    const QString decoded = SafeText::wellFormed(header.trimmed());
    if (!decoded.isEmpty())
        return decoded;
    return joinAddresses(addresses);
}

// Replaces every occurrence of needle, compared case-insensitively.
void replaceAll(QString &text, const QString &needle, const QString &replacement)
{
    // An empty needle is skipped; each needle built in this file starts with "cid:" and so is
    // never empty.
    if (!needle.isEmpty())
        text.replace(needle, replacement, Qt::CaseInsensitive);
}
} // namespace

MailMessageItem::MailMessageItem(Fields fields) : m(std::move(fields))
{
    m.sender = SafeText::wellFormed(m.sender);
    m.senderEmail = SafeText::wellFormed(m.senderEmail);
    m.subject = SafeText::wellFormed(m.subject);
    m.preview = SafeText::wellFormed(m.preview);
    m.cachedBodyText = wellFormed(m.cachedBodyText);
    m.cachedBodyHtml = wellFormed(m.cachedBodyHtml);
    for (MailAttachmentItem &item : m.attachments)
        item = wellFormed(item);
    for (MailAttachmentItem &item : m.inlineResources)
        item = wellFormed(item);
}

// Unset arguments keep the current values; the copy goes through the constructor, which normalises
// the texts again.
MailMessageItem MailMessageItem::copyWith(std::optional<bool> isSeen, std::optional<bool> isFlagged) const
{
    Fields copy = m;
    if (isSeen)
        copy.isSeen = *isSeen;
    if (isFlagged)
        copy.isFlagged = *isFlagged;
    return MailMessageItem(std::move(copy));
}

std::optional<QString> MailMessageItem::_decodeHtml() const
{
    return m.message.firstText(QStringLiteral("text/html"));
}

std::optional<QString> MailMessageItem::_decodePlain() const
{
    return m.message.firstText(QStringLiteral("text/plain"));
}

std::optional<QString> MailMessageItem::bodyHtml() const
{
    // A blank cached body counts as missing, and the HTML part is then decoded from the message.
    QString html = m.cachedBodyHtml ? m.cachedBodyHtml->trimmed() : QString();
    if (html.isEmpty())
        html = _decodeHtml().value_or(QString());
    if (html.trimmed().isEmpty())
        return std::nullopt;

    // Resources without a Content-ID or without data are skipped and their references left as they
    // are. For a resource with id "logo" and type image/png, "cid:logo", "cid:<logo>",
    // "cid:%3Clogo%3E" and "cid:" plus its file name all become "data:image/png;base64,...",
    // matched in any case.
    for (const MailAttachmentItem &resource : m.inlineResources) {
        const QString id = resource.contentId.value_or(QString());
        if (id.isEmpty() || !resource.data || resource.data->isEmpty())
            continue;
        const QString uri = QStringLiteral("data:") + resource.mimeType + QStringLiteral(";base64,") +
                            QString::fromLatin1(resource.data->toBase64());
        replaceAll(html, QStringLiteral("cid:") + id, uri);
        replaceAll(html, QStringLiteral("cid:<") + id + QLatin1Char('>'), uri);
        replaceAll(html, QStringLiteral("cid:%3C") + id + QStringLiteral("%3E"), uri);
        if (!resource.fileName.isEmpty())
            replaceAll(html, QStringLiteral("cid:") + resource.fileName, uri);
    }
    return html;
}

QString MailMessageItem::_htmlToText(const QString &html)
{
    static const QRegularExpression style(QStringLiteral("<style[^>]*>.*?</style>"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression script(QStringLiteral("<script[^>]*>.*?</script>"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression lineBreak(QStringLiteral("<br(?: ?/)?>"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression paragraphEnd(QStringLiteral("</p>"),
                                                 QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]+>"));
    static const QRegularExpression spaces(QStringLiteral("[ \\t]+"));
    static const QRegularExpression manyLines(QStringLiteral("\\n{3,}"));

    // Order matters: style and script blocks go first so their contents don't survive tag
    // stripping, line and paragraph ends become newlines before the other tags become spaces, and
    // entities are decoded last so a decoded "<" stays text. Spaces and tabs collapse and three or
    // more newlines shrink to two; "a<br>b" gives "a\nb".
    QString text = html;
    text.replace(style, QStringLiteral(" "));
    text.replace(script, QStringLiteral(" "));
    text.replace(lineBreak, QStringLiteral("\n"));
    text.replace(paragraphEnd, QStringLiteral("\n\n"));
    text.replace(tag, QStringLiteral(" "));
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(spaces, QStringLiteral(" "));
    text.replace(manyLines, QStringLiteral("\n\n"));
    return SafeText::wellFormed(text.trimmed());
}

QString MailMessageItem::noTextContentEnglish()
{
    return QStringLiteral("This email has no text content.");
}

QString MailMessageItem::noTextContentAlbanian()
{
    return QStringLiteral("Ky email nuk ka përmbajtje tekstuale.");
}

QString MailMessageItem::bodyText() const
{
    QString plain = m.cachedBodyText ? m.cachedBodyText->trimmed() : QString();
    if (plain.isEmpty())
        plain = _decodePlain().value_or(QString());
    // Whitespace-only text counts as none, moving on to the HTML part.
    if (!plain.trimmed().isEmpty())
        return SafeText::wellFormed(plain.trimmed());

    const QString html = _decodeHtml().value_or(QString());
    if (!html.trimmed().isEmpty())
        return _htmlToText(html);

    // These must stay identical to the texts of noTextContentEnglish and noTextContentAlbanian.
    return AppText::tr(QStringLiteral("This email has no text content."),
                       QStringLiteral("Ky email nuk ka përmbajtje tekstuale."));
}

QString MailMessageItem::toRecipients() const
{
    return recipients(m.message.toHeader, m.message.to);
}

QString MailMessageItem::ccRecipients() const
{
    return recipients(m.message.ccHeader, m.message.cc);
}

QString MailMessageItem::bccRecipients() const
{
    // Bcc has only the header text, with no parsed list to fall back on.
    return SafeText::wellFormed(m.message.bccHeader.trimmed());
}

bool MailMessageItem::hasAttachments() const
{
    // A cached answer wins even when it is false and the attachment list is not empty.
    if (m.cachedHasAttachments)
        return *m.cachedHasAttachments;
    return !m.attachments.isEmpty();
}

bool MailMessageItem::operator==(const MailMessageItem &other) const
{
    // Compares every member of Fields, the cached ones included, so records with the same message
    // but different cached bodies differ.
    const Fields &a = m;
    const Fields &b = other.m;
    return a.message == b.message && a.sender == b.sender && a.senderEmail == b.senderEmail &&
           a.subject == b.subject && a.preview == b.preview && a.receivedAt == b.receivedAt &&
           a.isSeen == b.isSeen && a.isFlagged == b.isFlagged && a.attachments == b.attachments &&
           a.inlineResources == b.inlineResources && a.cachedHasAttachments == b.cachedHasAttachments &&
           a.cachedBodyText == b.cachedBodyText && a.cachedBodyHtml == b.cachedBodyHtml;
}
