/*
 * Builds display labels keyed by folder path. Folders are grouped by lower-cased display name, and
 * groups are handled in order of first appearance. A unique name keeps its name, while a colliding
 * group goes through labelGroup. A final pass in input order numbers any labels that still match
 * ignoring case.
 */
#include "mail/protocol/message/folder_labels.h"

#include <QHash>

#include <algorithm>

namespace {
QString upperFirst(const QString &text)
{
    if (text.isEmpty())
        return text;
    // A surrogate pair is taken as one unit, so a character outside the BMP is upper-cased whole
    // instead of half of it.
    const qsizetype width = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return text.left(width).toUpper() + text.mid(width);
}

void labelGroup(QList<MailFolderItem> group, QMap<QString, QString> &labels)
{
    // Server-special folders sort first, then shorter paths. The sort is stable, so ties keep
    // their input order, and the winner keeps the plain name.
    std::stable_sort(group.begin(), group.end(), [](const MailFolderItem &a, const MailFolderItem &b) {
        if (a._serverSpecial() != b._serverSpecial())
            return a._serverSpecial();
        return a.path().size() < b.path().size();
    });
    const MailFolderItem &first = group.first();
    const QString firstName = first.name();
    labels.insert(first.path(), firstName);

    // Only the folders after the first are counted, since the first already owns the display name.
    QHash<QString, int> serverNameCounts;
    for (qsizetype i = 1; i < group.size(); ++i)
        ++serverNameCounts[group.at(i).mailbox().name.trimmed().toLower()];

    for (qsizetype i = 1; i < group.size(); ++i) {
        const MailFolderItem &folder = group.at(i);
        const QString serverName = folder.mailbox().name.trimmed();
        // A server name is used only if it is non-empty, differs from the first's name ignoring
        // case, and is unique among the rest. Otherwise the path label is used. Example: "sent
        // items" becomes "Sent items".
        const bool usable = !serverName.isEmpty() &&
                            serverName.compare(firstName, Qt::CaseInsensitive) != 0 &&
                            serverNameCounts.value(serverName.toLower()) == 1;
        labels.insert(folder.path(), usable ? upperFirst(serverName) : folder._pathLabel());
    }
}
} // namespace

QMap<QString, QString> FolderLabels::labelsFor(const QList<MailFolderItem> &folders)
{
    QList<QString> order;
    QHash<QString, QList<MailFolderItem>> groups;
    for (const MailFolderItem &folder : folders) {
        const QString key = folder.name().toLower();
        if (!groups.contains(key))
            order << key;
        groups[key] << folder;
    }

    QMap<QString, QString> labels;
    for (const QString &key : order) {
        const QList<MailFolderItem> &group = groups.value(key);
        if (group.size() == 1)
            labels.insert(group.first().path(), group.first().name());
        else
            labelGroup(group, labels);
    }

    QHash<QString, int> seen;
    for (const MailFolderItem &folder : folders) {
        // labelsFor has put an entry under every folder's path, so this reference reaches an
        // existing label.
        QString &label = labels[folder.path()];
        // Counts labels ignoring case: the first "Archive" stays and the second becomes "Archive
        // (2)". Suffixed labels are not checked again.
        const int count = ++seen[label.toLower()];
        if (count > 1)
            label += QStringLiteral(" (%1)").arg(count);
    }
    return labels;
}
