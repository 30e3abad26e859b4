#pragma once

#include "mail/protocol/records/mail_attachment_item.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QtQml/qqmlregistration.h>

// The attachment cards of the open message: one row per attachment with its texts, category, security
// state and whether an action is under way.
class ReadingAttachmentListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        SizeTextRole,
        MimeTypeRole,
        CategoryRole,
        BusyRole,
        BlockedRole,
        CanPreviewRole,
        ReasonsRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setAttachments(const QList<MailAttachmentItem> &attachments);
    // Marks the attachments whose action key is in keys busy.
    void setBusyKeys(const QSet<QString> &keys);
    // The texts depend on the language: every row is read again.
    void refreshTexts();

    const QList<MailAttachmentItem> &attachments() const { return m_attachments; }
    const MailAttachmentItem *at(int row) const;

signals:
    void countChanged();

private:
    QList<MailAttachmentItem> m_attachments;
    QSet<QString> m_busy;
};
