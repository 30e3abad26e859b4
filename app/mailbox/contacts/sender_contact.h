#pragma once

#include "mailbox/contacts/mail_contact.h"

#include <QString>

// The contact that "Save as contact" adds for a message's sender: the address in lower case, the name
// unless it only repeats the address, the company its domain suggests.
MailContact senderContact(const QString &name, const QString &address);
