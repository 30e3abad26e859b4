#pragma once

#include "features/mailbox/mail_row.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The rows of the message list. setRows keeps the list's position: rows are known by their keys, so rows
// that went are removed, new ones inserted where they belong and kept ones change in place; only a list
// with no row in common (another view) or in another order resets.
class MailRowListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the mailbox screen's view model")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        AccountEmailRole,
        PersonLineRole,
        PersonEmailRole,
        InitialRole,
        AccountColorRole,
        DateRole,
        SubjectRole,
        PreviewRole,
        UnreadRole,
        FlaggedRole,
        PinnedRole,
        SnoozedRole,
        OpenRole,
        CheckedRole,
        ShowAccountChipRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(m_rows.size()); }
    const QList<MailRow> &rows() const { return m_rows; }
    void setRows(QList<MailRow> rows);

signals:
    void countChanged();

private:
    // Brings the rows to `rows` by removals, insertions and changes; false when only a reset will do.
    bool update(const QList<MailRow> &rows);

    QList<MailRow> m_rows;
};
