/*
 * Cleans text for a single header line and picks the domain for generated Message-IDs. The domain
 * is taken from the cleaned sender, converted to ASCII and checked, and any failure gives
 * "localhost".
 */
#include "mail/protocol/message/header_text.h"

#include <QRegularExpression>
#include <QUrl>

QString HeaderText::singleLine(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        // C0 controls, DEL, the C1 controls (NEL among them) and the Unicode line and paragraph separators.
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029)
            c = u' ';
    }
    return out.trimmed();
}

QByteArray HeaderText::messageIdDomain(const QString &from)
{
    static const QRegularExpression hostName(
        QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9.-]{0,251}[A-Za-z0-9])?$"));
    // section(-1) keeps the text after the last '@'. Without an '@' it keeps the whole text, so
    // the contains() check stops a bare name from becoming the domain.
    const QString domain = singleLine(from).section(u'@', -1);
    const QByteArray ace = from.contains(u'@') ? QUrl::toAce(domain) : QByteArray();
    // The pattern allows only letters, digits, dots and hyphens, with an alphanumeric first and
    // last character and at most 253 characters.
    if (ace.isEmpty() || !hostName.match(QString::fromLatin1(ace)).hasMatch())
        return QByteArrayLiteral("localhost");
    return ace;
}
