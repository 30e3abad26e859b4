#pragma once

#include "mailbox/contacts/contact_address_check.h"

#include <QString>

// The address book's words in the current language, for the contacts screen and the reading pane.
namespace ContactTexts {

QString noContacts();
QString noMatches(const QString &searchText);
QString addressProblem(ContactAddressProblem problem);
QString addressTaken();
QString keptAside();
QString readFailed();
QString saveFailed();
// After "Save as contact" in the reading pane.
QString senderSaved(const QString &address, bool added);

} // namespace ContactTexts
