#pragma once

#include <QFlags>
#include <QString>
#include <QStringList>

#include <optional>

// Server attributes and special-use flags of a listed folder.
enum class MailboxFlag : unsigned {
    none = 0,
    inbox = 1u << 0,
    sent = 1u << 1,
    drafts = 1u << 2,
    trash = 1u << 3,
    junk = 1u << 4,
    archive = 1u << 5,
    flagged = 1u << 6,
    noSelect = 1u << 7,
    all = 1u << 8,
    important = 1u << 9,
    hasChildren = 1u << 10,
    hasNoChildren = 1u << 11,
    noInferiors = 1u << 12,
    marked = 1u << 13,
    unmarked = 1u << 14,
    subscribed = 1u << 15,
    remote = 1u << 16,
    nonExistent = 1u << 17,
};
Q_DECLARE_FLAGS(MailboxFlags, MailboxFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(MailboxFlags)

// The flags named by LIST attributes such as "\Sent" or "\Noselect" (case-insensitive; unknown ones ignored).
MailboxFlags mailboxFlagsFromAttributes(const QStringList &attributes);

// What the server told us about one folder: its path and attributes, and the counters of the last SELECT.
struct Mailbox {
    QString path;
    QString name;
    QString pathSeparator;
    MailboxFlags flags;
    int messagesExists = 0;
    int messagesUnseen = 0;
    std::optional<qint64> uidValidity;
    std::optional<qint64> uidNext;
    std::optional<qint64> highestModSequence;

    bool hasFlag(MailboxFlag flag) const { return flags.testFlag(flag); }
    bool operator==(const Mailbox &) const = default;
};
