/*
 * Maps folders to sidebar icons by substring rules on the lower-cased path, and maps icons to the
 * names the screens use.
 */
#include "mailbox/presentation/folder_icon.h"

#include "mail/protocol/records/mail_folder_item.h"

QString folderIconName(FolderIcon icon)
{
    switch (icon) {
    case FolderIcon::inbox:
        return QStringLiteral("inbox");
    case FolderIcon::sent:
        return QStringLiteral("sent");
    case FolderIcon::draft:
        return QStringLiteral("draft");
    case FolderIcon::report:
        return QStringLiteral("report");
    case FolderIcon::delete_:
        return QStringLiteral("delete");
    case FolderIcon::archive:
        return QStringLiteral("archive");
    case FolderIcon::folder:
        return QStringLiteral("folder");
    }
    // Reached only for a value outside the enum's listed cases.
    return QStringLiteral("folder");
}

FolderIcon FolderIconRules::_folderIcon(const MailFolderItem &folder)
{
    const QString path = folder.path().toLower();
    // The inbox flag or the exact path "inbox" wins over every substring test.
    if (folder.isInbox() || path == QLatin1String("inbox"))
        return FolderIcon::inbox;
    // Order decides overlaps: "archive/sent" gets the sent icon. Matching is by substring, so
    // "unsent" also counts as sent.
    if (path.contains(QLatin1String("sent")))
        return FolderIcon::sent;
    if (path.contains(QLatin1String("draft")))
        return FolderIcon::draft;
    if (path.contains(QLatin1String("spam")) || path.contains(QLatin1String("junk")))
        return FolderIcon::report;
    if (path.contains(QLatin1String("trash")) || path.contains(QLatin1String("deleted")))
        return FolderIcon::delete_;
    if (path.contains(QLatin1String("archive")))
        return FolderIcon::archive;
    return FolderIcon::folder;
}
