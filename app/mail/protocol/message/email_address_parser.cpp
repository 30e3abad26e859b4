/*
 * Pulls the address part out of a display string and checks it against one pattern. parseOne adds
 * the lower-casing that _extractAddress leaves out.
 */
#include "mail/protocol/message/email_address_parser.h"

#include <QRegularExpression>

namespace {
const QRegularExpression &emailPattern()
{
    // The local part uses a fixed character set. Each domain label is 1 to 63 characters and
    // neither starts nor ends with a hyphen. At least one dot is required, so "a@localhost" is
    // refused.
    static const QRegularExpression re(
        QStringLiteral("^[A-Z0-9.!#$%&*+/=?^_`{|}~-]+@[A-Z0-9](?:[A-Z0-9-]{0,61}[A-Z0-9])?"
                       "(?:\\.[A-Z0-9](?:[A-Z0-9-]{0,61}[A-Z0-9])?)+$"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}
} // namespace

std::optional<QString> EmailAddressParser::_extractAddress(const QString &text)
{
    QString value = text.trimmed();
    const qsizetype open = value.lastIndexOf(QLatin1Char('<'));
    const qsizetype close = value.lastIndexOf(QLatin1Char('>'));
    if (open >= 0 && close > open)
        value = value.mid(open + 1, close - open - 1).trimmed();
    // Quotes are removed anywhere in the value, including inside the local part.
    value.remove(QLatin1Char('"'));
    value.remove(QLatin1Char('\''));
    value = value.trimmed();
    if (!emailPattern().match(value).hasMatch())
        return std::nullopt;
    return value;
}

std::optional<QString> EmailAddressParser::parseOne(const QString &text)
{
    const std::optional<QString> address = _extractAddress(text);
    if (!address)
        return std::nullopt;
    return address->toLower();
}
