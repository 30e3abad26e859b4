/*
 * Exposes MailRow values to QML as a flat list model with one role per field. setRows applies each
 * new list as the fewest removals, insertions and data changes that update can find. When update
 * cannot apply the change, setRows falls back to a full model reset. countChanged fires only when
 * the number of rows differs.
 */
#include "features/mailbox/mail_row_list_model.h"

#include <QSet>
#include <QStringList>

int MailRowListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so child indexes have no rows.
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
    // When the diff cannot be applied, the whole list is replaced under a model reset.
    if (!update(rows)) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    if (m_rows.size() != old)
        emit countChanged();
}

bool MailRowListModel::update(const QList<MailRow> &rows)
{
    QSet<QString> oldKeys;
    for (const MailRow &row : std::as_const(m_rows))
        oldKeys.insert(row.key);
    QSet<QString> newKeys;
    for (const MailRow &row : rows)
        newKeys.insert(row.key);
    // Rows are known by their keys: repeated keys, or no row in common (another view), start afresh.
    if (oldKeys.size() != m_rows.size() || newKeys.size() != rows.size() || !oldKeys.intersects(newKeys))
        return m_rows.isEmpty() && rows.isEmpty();
    // The rows both lists hold must keep their order; a list sorted anew starts afresh.
    QStringList keptOld;
    for (const MailRow &row : std::as_const(m_rows)) {
        if (newKeys.contains(row.key))
            keptOld.append(row.key);
    }
    // The new list's kept keys are walked alongside the old order. For example, old a,b,c with new
    // b,a fails at the first kept key, since keptOld starts with a.
    qsizetype kept = 0;
    for (const MailRow &row : rows) {
        if (oldKeys.contains(row.key) && keptOld.at(kept++) != row.key)
            return false;
    }

    // Rows that went, each run at once, from the end so that earlier positions hold.
    for (qsizetype i = m_rows.size() - 1; i >= 0;) {
        if (newKeys.contains(m_rows.at(i).key)) {
            --i;
            continue;
        }
        const qsizetype last = i;
        while (i >= 0 && !newKeys.contains(m_rows.at(i).key))
            --i;
        beginRemoveRows(QModelIndex(), static_cast<int>(i + 1), static_cast<int>(last));
        m_rows.remove(i + 1, last - i);
        endRemoveRows();
    }
    // New rows where they belong, each run at once; kept rows take their new data.
    qsizetype changedFrom = -1;
    // Consecutive changed rows are reported as one dataChanged range. The range is closed at the
    // first unchanged or inserted row, or at the end of the list.
    const auto flushChanges = [this, &changedFrom](qsizetype end) {
        if (changedFrom >= 0)
            emit dataChanged(index(static_cast<int>(changedFrom)), index(static_cast<int>(end - 1)));
        changedFrom = -1;
    };
    for (qsizetype i = 0; i < rows.size();) {
        if (oldKeys.contains(rows.at(i).key)) {
            // After the removals, the positions before i already match the new list. So m_rows at
            // i holds the same key as the new rows at i.
            if (m_rows.at(i) != rows.at(i)) {
                m_rows[i] = rows.at(i);
                if (changedFrom < 0)
                    changedFrom = i;
            } else {
                flushChanges(i);
            }
            ++i;
            continue;
        }
        flushChanges(i);
        const qsizetype first = i;
        while (i < rows.size() && !oldKeys.contains(rows.at(i).key))
            ++i;
        // Positions here are positions in the new list. They equal positions in m_rows because
        // everything before them already matches.
        beginInsertRows(QModelIndex(), static_cast<int>(first), static_cast<int>(i - 1));
        for (qsizetype k = first; k < i; ++k)
            m_rows.insert(k, rows.at(k));
        endInsertRows();
    }
    flushChanges(rows.size());
    return true;
}
