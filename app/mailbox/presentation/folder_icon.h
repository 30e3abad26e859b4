#pragma once

#include <QString>

class MailFolderItem;

// The icon of a folder row in the sidebar.
enum class FolderIcon { inbox, sent, draft, report, delete_, archive, folder };

// The icon's name for the screens: "inbox", "sent", "draft", "report", "delete", "archive", "folder".
QString folderIconName(FolderIcon icon);

class FolderIconRules {
public:
    // On the lower-case path, first match: inbox, "sent", "draft", "spam"/"junk", "trash"/"deleted",
    // "archive", else a plain folder.
    static FolderIcon _folderIcon(const MailFolderItem &folder);
};
