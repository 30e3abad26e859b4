#pragma once

#include "mail/protocol/records/mail_folder_item.h"

#include <QList>
#include <QMap>
#include <QString>

// Labels for the folder list of one account: folders whose display names collide get told apart by
// their own server name or their path, and any remaining duplicates get a " (2)", " (3)" suffix.
class FolderLabels {
public:
    static QMap<QString, QString> labelsFor(const QList<MailFolderItem> &folders);
};
