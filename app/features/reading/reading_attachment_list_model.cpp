/*
 * Presents the open message's attachments to QML as a list model. Rows map directly onto the
 * stored list. The shown name, the blocked flag and the reasons are worked out on each read by the
 * security check from the file name and MIME type, while busy state comes from a key set stored
 * separately. A new list resets the whole model; busy and language changes only report that
 * existing rows changed.
 */
#include "reading_attachment_list_model.h"

#include "mailbox/reading/attachment_action.h"
#include "mailbox/reading/attachment_security.h"
#include "mailbox/reading/reading_pane_texts.h"

int ReadingAttachmentListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_attachments.size());
}

QVariant ReadingAttachmentListModel::data(const QModelIndex &index, int role) const
{
    const MailAttachmentItem *item = index.isValid() ? at(index.row()) : nullptr;
    if (!item)
        return {};
    switch (role) {
    case NameRole: {
        // A name whose hidden characters disguise it (a direction override showing "exe.pdf" as "fdp.exe")
        // is shown cleaned, as it would be saved.
        const AttachmentSecurityReport report = AttachmentSecurity::inspect(item->fileName, item->mimeType);
        return report.risks.contains(AttachmentRisk::hiddenCharacters) ? report.safeFileName : item->fileName;
    }
    case SizeTextRole:
        return ReadingPaneTexts::_formatBytes(item->size);
    case MimeTypeRole:
        return item->mimeType;
    case CategoryRole:
        return item->category();
    case BusyRole:
        // A row is busy when its action key is in the set from setBusyKeys; a key that matches no
        // attachment has no effect.
        return m_busy.contains(AttachmentAction::_attachmentActionKey(*item));
    case BlockedRole:
        return AttachmentSecurity::inspect(item->fileName, item->mimeType).blocked;
    case CanPreviewRole:
        return item->canPreview();
    case ReasonsRole:
        return AttachmentSecurity::inspect(item->fileName, item->mimeType).reasons;
    default:
        return {};
    }
}

QHash<int, QByteArray> ReadingAttachmentListModel::roleNames() const
{
    return {{NameRole, "name"},
            {SizeTextRole, "sizeText"},
            {MimeTypeRole, "mimeType"},
            {CategoryRole, "category"},
            {BusyRole, "busy"},
            {BlockedRole, "blocked"},
            {CanPreviewRole, "canPreview"},
            {ReasonsRole, "reasons"}};
}

void ReadingAttachmentListModel::setAttachments(const QList<MailAttachmentItem> &attachments)
{
    // An equal list does nothing, so setting the same attachments again does not reset the rows
    // the view holds.
    if (attachments == m_attachments)
        return;
    // count is signalled only when the size differs: replacing two attachments with two others
    // resets the rows but leaves count quiet.
    const bool countChanges = attachments.size() != m_attachments.size();
    beginResetModel();
    m_attachments = attachments;
    endResetModel();
    if (countChanges)
        emit countChanged();
}

void ReadingAttachmentListModel::setBusyKeys(const QSet<QString> &keys)
{
    if (keys == m_busy)
        return;
    m_busy = keys;
    // An empty model has no valid index range, so nothing is emitted; only the busy role is
    // reported for the rows.
    if (!m_attachments.isEmpty())
        emit dataChanged(index(0), index(int(m_attachments.size()) - 1), {BusyRole});
}

void ReadingAttachmentListModel::refreshTexts()
{
    // No role list means every role of every row is read again, names and size texts included.
    if (!m_attachments.isEmpty())
        emit dataChanged(index(0), index(int(m_attachments.size()) - 1));
}

const MailAttachmentItem *ReadingAttachmentListModel::at(int row) const
{
    // A negative row or one past the end gives null, which data() turns into an empty QVariant.
    return row >= 0 && row < m_attachments.size() ? &m_attachments.at(row) : nullptr;
}
