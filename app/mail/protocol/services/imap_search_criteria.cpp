/*
 * Turns the user's search text into an IMAP TEXT criterion. imapTextCriteria cleans and shortens
 * the text and notes whether any character lies outside printable ASCII. criteria() wraps the
 * result in quotes and puts CHARSET UTF-8 in front when that flag is set.
 */
#include "mail/protocol/services/imap_search_criteria.h"

#include <QRegularExpression>

QString ImapTextSearch::criteria() const
{
    const QString base = QStringLiteral("TEXT \"") + text + QLatin1Char('"');
    return utf8 ? QStringLiteral("CHARSET UTF-8 ") + base : base;
}

std::optional<ImapTextSearch> imapTextCriteria(const QString &text)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    QString cleaned = text;
    // Quotes and backslashes become spaces so the text fits inside a quoted string without
    // escapes.
    for (QChar &c : cleaned) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0) || c == QLatin1Char('"') ||
            c == QLatin1Char('\\'))
            c = QLatin1Char(' ');
    }
    cleaned = cleaned.replace(whitespace, QStringLiteral(" ")).trimmed();
    if (cleaned.isEmpty())
        return std::nullopt;
    // At most 200 UTF-16 units, never half of a character: a lone surrogate would reach the server as a
    // replacement character.
    qsizetype length = qMin<qsizetype>(cleaned.size(), 200);
    if (length < cleaned.size() && cleaned.at(length - 1).isHighSurrogate())
        --length;
    // Trimmed again because the cut can leave a trailing space.
    cleaned = cleaned.left(length).trimmed();
    ImapTextSearch out;
    out.text = cleaned;
    for (const QChar c : cleaned) {
        // A character such as "ü" (U+00FC), or a control character other than the replaced white
        // space, sets utf8.
        if (c.unicode() < 32 || c.unicode() > 126) {
            out.utf8 = true;
            break;
        }
    }
    return out;
}
