#pragma once

#include <QString>

class MailMessageItem;

// Who a message row names: the sender, or in Sent and Drafts the first recipient.
struct RowPerson {
    QString line;    // the text of the row's first line
    QString name;    // the person's name (or address) alone
    QString email;   // the address the avatar is looked up by; empty when there is nobody
    QString initial; // the avatar's letter

    // `outgoing` is true for rows of a Sent or Drafts folder.
    static RowPerson _rowPerson(const MailMessageItem &message, bool outgoing);

    bool operator==(const RowPerson &) const = default;
};
