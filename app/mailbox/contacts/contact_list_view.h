#pragma once

#include "mailbox/contacts/mail_contact.h"

#include <QList>
#include <QString>

// How the contacts screen orders, filters and describes the address book.
namespace ContactListView {

// Favourites first; within each group by the lower-cased label.
QList<MailContact> sorted(QList<MailContact> contacts);
// Whether the contact's name, address, company or phone holds the trimmed, lower-cased search text (an
// empty one matches everything).
bool matches(const MailContact &contact, const QString &searchText);
// The row's first line: the name when it is not blank, else the address.
QString title(const MailContact &contact);
// The second line: the address (only below a name), the company and the phone, those not blank, joined
// with " • ".
QString subtitle(const MailContact &contact);

} // namespace ContactListView
