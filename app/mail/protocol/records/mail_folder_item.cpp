/*
 * Derives a folder's roles, display name, icon and path label from its server mailbox description.
 * A role holds when the server's special-use flag is set or, failing that, when the lowercased
 * path or name matches one of the fixed word lists. name and iconKind test the roles in one order,
 * inbox first, so a folder matching several roles takes the first. withMessagesUnseen returns a
 * new item around a modified copy of the mailbox.
 */
#include "mail/protocol/records/mail_folder_item.h"

#include "mail/protocol/message/folder_labels.h"
#include "mail/protocol/text/safe_text.h"

namespace {
// Built from UTF-16 literals so that the non-ASCII entries stay intact.
QStringList words(std::initializer_list<const char16_t *> list)
{
    QStringList out;
    for (const char16_t *w : list)
        out << QString::fromUtf16(w);
    return out;
}
} // namespace

const QStringList &MailFolderItem::sentNames()
{
    // Each list is built once, on first use; entries are lowercase because they are compared with
    // lowercased paths and names.
    static const QStringList names = words({u"sent", u"sent items", u"sent messages", u"gesendet"});
    return names;
}
const QStringList &MailFolderItem::draftsNames()
{
    static const QStringList names = words({u"drafts", u"draft", u"entwürfe"});
    return names;
}
const QStringList &MailFolderItem::junkNames()
{
    static const QStringList names = words({u"junk", u"spam", u"junk e-mail", u"junk email"});
    return names;
}
const QStringList &MailFolderItem::archiveNames()
{
    static const QStringList names = words({u"archive", u"archives", u"all mail"});
    return names;
}
const QStringList &MailFolderItem::trashNames()
{
    static const QStringList names =
        words({u"trash", u"deleted items", u"deleted messages", u"bin", u"papierkorb"});
    return names;
}
const QStringList &MailFolderItem::flaggedNames()
{
    static const QStringList names = words({u"flagged", u"starred"});
    return names;
}

MailFolderItem MailFolderItem::withMessagesUnseen(int unseen) const
{
    Mailbox copy = m_mailbox;
    copy.messagesUnseen = unseen;
    return MailFolderItem(copy);
}

// Backslashes become slashes so that paths using either separator pass the "/word" suffix test in
// _matchesAny.
QString MailFolderItem::_normalizedPath() const
{
    QString path = m_mailbox.path.toLower();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path.trimmed();
}

QString MailFolderItem::_normalizedName() const
{
    return m_mailbox.name.toLower().trimmed();
}

// A word matches the whole path, its last segment after "/" or ".", or the whole name; the path
// "INBOX.Sent Items" lowercases to "inbox.sent items", which ends with ".sent items" and so counts
// as sent.
bool MailFolderItem::_matchesAny(const QStringList &words) const
{
    const QString path = _normalizedPath();
    const QString name = _normalizedName();
    for (const QString &word : words) {
        if (path == word || path.endsWith(QLatin1Char('/') + word) ||
            path.endsWith(QLatin1Char('.') + word) || name == word)
            return true;
    }
    return false;
}

bool MailFolderItem::isInbox() const
{
    return m_mailbox.hasFlag(MailboxFlag::inbox) || _normalizedPath() == QLatin1String("inbox");
}
bool MailFolderItem::isSent() const
{
    return m_mailbox.hasFlag(MailboxFlag::sent) || _matchesAny(sentNames());
}
bool MailFolderItem::isDrafts() const
{
    return m_mailbox.hasFlag(MailboxFlag::drafts) || _matchesAny(draftsNames());
}
bool MailFolderItem::isTrash() const
{
    return m_mailbox.hasFlag(MailboxFlag::trash) || _matchesAny(trashNames());
}
bool MailFolderItem::isJunk() const
{
    return m_mailbox.hasFlag(MailboxFlag::junk) || _matchesAny(junkNames());
}
bool MailFolderItem::isArchive() const
{
    return m_mailbox.hasFlag(MailboxFlag::archive) || _matchesAny(archiveNames());
}
bool MailFolderItem::isFlagged() const
{
    return m_mailbox.hasFlag(MailboxFlag::flagged) || _matchesAny(flaggedNames());
}

QString MailFolderItem::name() const
{
    const QString raw = SafeText::wellFormed(m_mailbox.name.trimmed());
    // A blank name falls back to the server path as given.
    if (raw.isEmpty())
        return m_mailbox.path;
    const QString n = raw.toLower();
    auto is = [&n](const char *word) { return n == QLatin1String(word); };
    // Roles take precedence in this order; a folder with the trash flag but the name "Deleted"
    // shows as "Trash", and a folder without a role keeps its well-formed server name.
    if (isInbox() || is("inbox"))
        return QStringLiteral("Inbox");
    if (isSent() || is("sent") || is("sent items"))
        return QStringLiteral("Sent");
    if (isDrafts() || is("drafts"))
        return QStringLiteral("Drafts");
    if (isTrash() || is("trash") || is("deleted items"))
        return QStringLiteral("Trash");
    if (isJunk() || is("junk") || is("spam"))
        return QStringLiteral("Spam");
    if (isArchive() || is("archive") || is("archives"))
        return QStringLiteral("Archive");
    return raw;
}

IconKind MailFolderItem::iconKind() const
{
    // The same order as name, with the flagged role last before the plain folder icon.
    if (isInbox())
        return IconKind::inbox;
    if (isSent())
        return IconKind::sent;
    if (isDrafts())
        return IconKind::drafts;
    if (isTrash())
        return IconKind::trash;
    if (isJunk())
        return IconKind::junk;
    if (isArchive())
        return IconKind::archive;
    if (isFlagged())
        return IconKind::starred;
    return IconKind::folder;
}

bool MailFolderItem::_serverSpecial() const
{
    // Only the server's own markings count: the path "inbox" or one of five special-use flags;
    // name-list matches and the flagged flag do not.
    const MailboxFlags special = MailboxFlag::sent | MailboxFlag::drafts | MailboxFlag::trash |
                                 MailboxFlag::junk | MailboxFlag::archive;
    return _normalizedPath() == QLatin1String("inbox") || (m_mailbox.flags & special);
}

QString MailFolderItem::_pathLabel() const
{
    const QString &separator = m_mailbox.pathSeparator;
    // With no separator the whole path is one segment; empty segments from a leading or doubled
    // separator are dropped, so "INBOX/Work" with "/" becomes "Inbox / Work".
    QStringList segments = separator.isEmpty() ? QStringList{m_mailbox.path}
                                               : m_mailbox.path.split(separator, Qt::SkipEmptyParts);
    for (QString &segment : segments) {
        if (segment.toUpper() == QLatin1String("INBOX"))
            segment = QStringLiteral("Inbox");
    }
    return SafeText::wellFormed(segments.join(QStringLiteral(" / ")));
}

QMap<QString, QString> MailFolderItem::labelsFor(const QList<MailFolderItem> &folders)
{
    return FolderLabels::labelsFor(folders);
}
