#include "mailbox/contacts/sender_contact.h"

#include "mailbox/contacts/contact_engine.h"

MailContact senderContact(const QString &name, const QString &address)
{
    MailContact contact;
    contact.email = address.trimmed().toLower();
    const QString trimmedName = name.trimmed();
    if (trimmedName.compare(address.trimmed(), Qt::CaseInsensitive) != 0)
        contact.displayName = trimmedName;
    contact.company = ContactEngine::detectCompany(address);
    return contact;
}
