/*
 * Derives the mailbox page title from the view flags and selection, checking each flag in a fixed
 * priority order, with each text given in two translations.
 */
#include "mailbox/presentation/page_title.h"

#include "foundation/localization.h"

QString PageTitleState::title() const
{
    if (snoozedView)
        return AppText::tr(QStringLiteral("Snoozed"), QStringLiteral("Të shtyra"));
    if (pinnedView)
        return AppText::tr(QStringLiteral("Pinned"), QStringLiteral("Të fiksuara"));
    if (flaggedView)
        return AppText::tr(QStringLiteral("Flagged"), QStringLiteral("Me flamur"));
    if (unreadView) {
        QString text = AppText::tr(QStringLiteral("Unread"), QStringLiteral("Të palexuara"));
        // An empty account string adds no suffix, as if the view were not limited.
        if (unreadViewAccount && !unreadViewAccount->isEmpty())
            text += QStringLiteral(" – ") + *unreadViewAccount;
        return text;
    }
    // unifiedView starts true, so a default-constructed state yields "All Inboxes".
    if (unifiedView)
        return AppText::tr(QStringLiteral("All Inboxes"), QStringLiteral("Të gjitha Inbox-et"));
    if (!selectedFolder)
        return selectedAccount ? *selectedAccount : QStringLiteral("Inbox");
    return folderLabel(*selectedFolder, accountFolders);
}

QString PageTitleState::folderLabel(const MailFolderItem &folder, const QList<MailFolderItem> &accountFolders)
{
    // Labels are computed over the whole account's folder list, because a folder's label can
    // depend on its siblings.
    const QMap<QString, QString> labels = MailFolderItem::labelsFor(accountFolders);
    const QString label = labels.value(folder.path());
    // A path missing from the map gives an empty label, which falls back to the folder's own name.
    return label.isEmpty() ? folder.name() : label;
}
