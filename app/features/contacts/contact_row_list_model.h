/*
 * Declares the contacts screen's list model for QML, which cannot create it. Its count property
 * mirrors rowCount, and setContacts is the only place that notifies it. The contacts() accessor
 * gives callers the row order.
 */
#pragma once

#include "mailbox/contacts/mail_contact.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The rows of the contacts screen: the contacts shown, in order.
class ContactRowListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by ContactsViewModel")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        // Starting above Qt::UserRole keeps these roles clear of Qt's built-in roles. The rest
        // count up from it, so favoriteRole is Qt::UserRole + 6.
        titleRole = Qt::UserRole + 1,
        subtitleRole,
        initialsRole,
        emailRole,
        labelRole,
        favoriteRole
    };

    explicit ContactRowListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_contacts.size()); }
    // A reference to the internal list, so it reflects any later setContacts call.
    const QList<MailContact> &contacts() const { return m_contacts; }
    void setContacts(const QList<MailContact> &contacts);

signals:
    void countChanged();

private:
    QList<MailContact> m_contacts;
};
