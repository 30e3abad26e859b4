#pragma once

#include "mailbox/contacts/mail_contact.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

// A ranked recipient suggestion; shown as the contact's label.
struct ContactSuggestion {
    MailContact contact;
    double score = 0;
    bool operator==(const ContactSuggestion &) const = default;
};

// Stateless operations over address-book entries.
class ContactEngine {
public:
    static constexpr int kMaxSuggestions = 8;

    // One contact per valid address (the first spelling's place in the list); later duplicates are folded
    // into it. Entries without a valid address are dropped.
    static QList<MailContact> merge(const QList<MailContact> &contacts);
    // "Acme" for someone@acme.co.uk; empty for free-mail domains and texts without an address.
    static QString detectCompany(const QString &address);
    // At most eight suggestions for what the user typed, best first; addresses in `excluded` are left out.
    static QList<ContactSuggestion> search(const QString &query, const QList<MailContact> &contacts,
                                           const QSet<QString> &excluded,
                                           const QDateTime &now = QDateTime::currentDateTime());
    // The longer of two trimmed texts; on equal length the first.
    static QString _preferText(const QString &a, const QString &b);
};
