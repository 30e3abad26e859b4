/*
 * Checks a typed contact address: when the parser accepts it, the address is returned; otherwise
 * the first matching rule, in a fixed order, names the problem.
 */
#include "mailbox/contacts/contact_address_check.h"

#include "mail/protocol/message/email_address_parser.h"

#include <QRegularExpression>

ContactAddressCheck ContactAddressCheck::of(const QString &typed)
{
    ContactAddressCheck check;
    const QString text = typed.trimmed();
    check.address = EmailAddressParser::parseOne(text);
    if (check.address)
        return check;
    // The address part as the parser sees it: inside angle brackets when there are some.
    QString bare = text;
    const qsizetype open = text.lastIndexOf(QLatin1Char('<'));
    const qsizetype close = text.lastIndexOf(QLatin1Char('>'));
    if (open >= 0 && close > open)
        bare = text.mid(open + 1, close - open - 1).trimmed();
    static const QRegularExpression blank(QStringLiteral("\\s"));
    if (bare.isEmpty())
        check.problem = ContactAddressProblem::empty;
    else if (bare.contains(blank))
        check.problem = ContactAddressProblem::containsSpace;
    else if (!bare.contains(QLatin1Char('@')))
        check.problem = ContactAddressProblem::missingAt;
    else if (!bare.section(QLatin1Char('@'), -1).contains(QLatin1Char('.')))
        check.problem = ContactAddressProblem::domainWithoutDot;
    else
        check.problem = ContactAddressProblem::invalid;
    return check;
}
