#pragma once

#include "mail/protocol/records/icon_kind.h"
#include "mail/protocol/records/mailbox.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// One folder of one account: the server's mailbox description plus the roles and names derived from it.
class MailFolderItem {
public:
    MailFolderItem() = default;
    explicit MailFolderItem(Mailbox mailbox) : m_mailbox(std::move(mailbox)) {}

    const Mailbox &mailbox() const { return m_mailbox; }
    const QString &path() const { return m_mailbox.path; }
    // A copy whose mailbox description is replaced (for example with fresh counters).
    MailFolderItem copyWith(const Mailbox &mailbox) const { return MailFolderItem(mailbox); }
    MailFolderItem withMessagesUnseen(int unseen) const;

    bool isInbox() const;
    bool isSent() const;
    bool isDrafts() const;
    bool isTrash() const;
    bool isJunk() const;
    bool isArchive() const;
    bool isFlagged() const;
    bool isNoSelect() const { return m_mailbox.hasFlag(MailboxFlag::noSelect); }

    // The display name: the standard English name of a role folder, else the server's own name.
    QString name() const;
    IconKind iconKind() const;

    // Map from folder path to the label shown in folder lists (names made unique within one account).
    static QMap<QString, QString> labelsFor(const QList<MailFolderItem> &folders);

    // The name lists that recognise a role folder without special-use flags.
    static const QStringList &sentNames();
    static const QStringList &draftsNames();
    static const QStringList &junkNames();
    static const QStringList &archiveNames();
    static const QStringList &trashNames();
    static const QStringList &flaggedNames();

    QString _normalizedPath() const;
    QString _normalizedName() const;
    bool _matchesAny(const QStringList &words) const;
    bool _serverSpecial() const;
    QString _pathLabel() const;

    bool operator==(const MailFolderItem &) const = default;

private:
    Mailbox m_mailbox;
};
