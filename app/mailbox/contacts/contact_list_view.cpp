/*
 * Pure helpers the contacts screen calls: sorted orders the whole list, matches filters it, and
 * title and subtitle give each row its two lines.
 */
#include "mailbox/contacts/contact_list_view.h"

#include <QStringList>

#include <algorithm>

namespace ContactListView {

QList<MailContact> sorted(QList<MailContact> contacts)
{
    // stable_sort keeps the given order among contacts whose lower-cased labels are equal.
    std::stable_sort(contacts.begin(), contacts.end(), [](const MailContact &a, const MailContact &b) {
        if (a.isFavorite != b.isFavorite)
            return a.isFavorite;
        return a.label().toLower() < b.label().toLower();
    });
    return contacts;
}

bool matches(const MailContact &contact, const QString &searchText)
{
    const QString q = searchText.trimmed().toLower();
    if (q.isEmpty())
        return true;
    const QString haystack = contact.displayName + QLatin1Char(' ') + contact.email + QLatin1Char(' ') +
                             contact.company + QLatin1Char(' ') + contact.phone;
    return haystack.toLower().contains(q);
}

QString title(const MailContact &contact)
{
    const QString name = contact.displayName.trimmed();
    return name.isEmpty() ? contact.email : name;
}

QString subtitle(const MailContact &contact)
{
    QStringList parts;
    if (!contact.displayName.trimmed().isEmpty())
        parts << contact.email;
    if (!contact.company.trimmed().isEmpty())
        parts << contact.company.trimmed();
    if (!contact.phone.trimmed().isEmpty())
        parts << contact.phone.trimmed();
    return parts.join(QStringLiteral(" • "));
}

} // namespace ContactListView
