/*
 * Chooses the person a row names: the sender for incoming mail, or the first recipient of To then
 * Cc for outgoing mail, with a count of the others.
 */
#include "mailbox/presentation/row_person.h"

#include "foundation/localization.h"
#include "mail/protocol/records/mail_message_item.h"
#include "mail/protocol/text/safe_text.h"

RowPerson RowPerson::_rowPerson(const MailMessageItem &message, bool outgoing)
{
    RowPerson person;
    if (!outgoing) {
        // A blank sender name falls back to the address, so name, line and initial use the same
        // text.
        person.name = message.sender().isEmpty() ? message.senderEmail() : message.sender();
        person.line = person.name;
        person.email = message.senderEmail();
        person.initial = SafeText::initial(person.name);
        return person;
    }
    QList<MailAddress> recipients = message.message().to;
    // Cc entries follow To entries, so a To recipient is always chosen first.
    recipients += message.message().cc;
    const QString to = AppText::tr(QStringLiteral("To: "), QStringLiteral("Për: "));
    if (recipients.isEmpty()) {
        person.name = AppText::tr(QStringLiteral("(no recipient)"), QStringLiteral("(pa marrës)"));
        person.line = to + person.name;
        // With nobody to name, email stays empty and the avatar shows "?".
        person.initial = QStringLiteral("?");
        return person;
    }
    const MailAddress &first = recipients.first();
    const QString personal = first.personalName.trimmed();
    person.name = personal.isEmpty() ? first.email : personal;
    person.email = first.email;
    person.line = to + person.name;
    // Example: two To and one Cc recipient give "To: " plus the first name plus " +2".
    if (recipients.size() > 1)
        person.line += QStringLiteral(" +") + QString::number(recipients.size() - 1);
    person.initial = SafeText::initial(person.name);
    return person;
}
