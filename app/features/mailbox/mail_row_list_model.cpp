#include "features/mailbox/mail_row_list_model.h"

namespace {

bool sameKeys(const QList<MailRow> &a, const QList<MailRow> &b, qsizetype count)
{
    for (qsizetype i = 0; i < count; ++i) {
        if (a[i].key != b[i].key)
            return false;
    }
    return true;
}

} // namespace

int MailRowListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant MailRowListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return {};
    const MailRow &row = m_rows[index.row()];
    switch (role) {
    case KeyRole:
        return row.key;
    case AccountEmailRole:
        return row.accountEmail;
    case PersonLineRole:
        return row.personLine;
    case PersonEmailRole:
        return row.personEmail;
    case InitialRole:
        return row.initial;
    case AccountColorRole:
        return row.accountColor;
    case DateRole:
        return row.date;
    case SubjectRole:
        return row.subject;
    case PreviewRole:
        return row.preview;
    case UnreadRole:
        return row.unread;
    case FlaggedRole:
        return row.flagged;
    case PinnedRole:
        return row.pinned;
    case SnoozedRole:
        return row.snoozed;
    case OpenRole:
        return row.open;
    case CheckedRole:
        return row.checked;
    case ShowAccountChipRole:
        return row.showAccountChip;
    default:
        return {};
    }
}

QHash<int, QByteArray> MailRowListModel::roleNames() const
{
    return {
        {KeyRole, "key"},
        {AccountEmailRole, "accountEmail"},
        {PersonLineRole, "personLine"},
        {PersonEmailRole, "personEmail"},
        {InitialRole, "initial"},
        {AccountColorRole, "accountColor"},
        {DateRole, "date"},
        {SubjectRole, "subject"},
        {PreviewRole, "preview"},
        {UnreadRole, "unread"},
        {FlaggedRole, "flagged"},
        {PinnedRole, "pinned"},
        {SnoozedRole, "snoozed"},
        {OpenRole, "open"},
        {CheckedRole, "checked"},
        {ShowAccountChipRole, "showAccountChip"},
    };
}

void MailRowListModel::setRows(QList<MailRow> rows)
{
    const qsizetype old = m_rows.size();
    if (rows.size() == old && sameKeys(rows, m_rows, old)) {
        if (rows == m_rows)
            return;
        m_rows = std::move(rows);
        if (old > 0)
            emit dataChanged(index(0), index(static_cast<int>(old) - 1));
        return;
    }
    if (old > 0 && rows.size() > old && sameKeys(rows, m_rows, old)) {
        const bool changed = !std::equal(m_rows.cbegin(), m_rows.cend(), rows.cbegin());
        beginInsertRows(QModelIndex(), static_cast<int>(old), static_cast<int>(rows.size()) - 1);
        m_rows = std::move(rows);
        endInsertRows();
        if (changed)
            emit dataChanged(index(0), index(static_cast<int>(old) - 1));
        emit countChanged();
        return;
    }
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (m_rows.size() != old)
        emit countChanged();
}
