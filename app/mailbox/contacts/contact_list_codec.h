#pragma once

#include "mailbox/contacts/mail_contact.h"

#include <QList>
#include <QString>

// The stored form of the address book: a JSON array of objects, one per contact.
namespace ContactListCodec {

struct Decoded {
    QList<MailContact> contacts; // every readable object, in stored order (not merged)
    // False when something in the text did not make it into `contacts`: the text is not a JSON array,
    // an element is not an object, a member has a type or value that cannot be read, or an address is
    // not valid. Saving over such a text would lose what could not be read.
    bool complete = true;
};

// Lenient reading: text members take the text form of strings, numbers and booleans; blank text reads as
// an empty, complete list.
Decoded decode(const QString &text);
// The array in the given order, compact JSON.
QString encode(const QList<MailContact> &contacts);

} // namespace ContactListCodec
