/*
 * Shows a list of MailContact values to QML as a flat list with six named roles. Each role is
 * worked out from the stored contact when it is read. setContacts swaps in the whole list through
 * a model reset, and countChanged fires only when the number of contacts differs.
 */
#include "features/contacts/contact_row_list_model.h"

#include "mailbox/contacts/contact_list_view.h"

ContactRowListModel::ContactRowListModel(QObject *parent) : QAbstractListModel(parent) {}

int ContactRowListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has no children, so a valid parent always gets zero rows.
    return parent.isValid() ? 0 : int(m_contacts.size());
}

QVariant ContactRowListModel::data(const QModelIndex &index, int role) const
{
    // Invalid indexes and rows past the end give an empty QVariant, not an out-of-range read.
    if (!index.isValid() || index.row() >= m_contacts.size())
        return {};
    const MailContact &c = m_contacts.at(index.row());
    switch (role) {
    case titleRole:
        return ContactListView::title(c);
    case subtitleRole:
        return ContactListView::subtitle(c);
    case initialsRole: {
        const QString initials = c.initials();
        // A contact with no initials shows "?", so the avatar is never blank.
        return initials.isEmpty() ? QStringLiteral("?") : initials;
    }
    case emailRole:
        return c.email;
    case labelRole:
        return c.label();
    case favoriteRole:
        return c.isFavorite;
    default:
        return {};
    }
}

QHash<int, QByteArray> ContactRowListModel::roleNames() const
{
    // These are the names QML delegates read, for example model.title or model.favorite.
    return {{titleRole, "title"}, {subtitleRole, "subtitle"}, {initialsRole, "initials"},
            {emailRole, "email"}, {labelRole, "label"},       {favoriteRole, "favorite"}};
}

void ContactRowListModel::setContacts(const QList<MailContact> &contacts)
{
    // The size is compared before the assignment, since the old size is gone after it. Replacing
    // three contacts with three others resets the rows but does not emit countChanged.
    const bool countChanges = contacts.size() != m_contacts.size();
    beginResetModel();
    m_contacts = contacts;
    endResetModel();
    if (countChanges)
        emit countChanged();
}
