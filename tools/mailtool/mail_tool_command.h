#pragma once

#include "mail/protocol/records/mailbox.h"

#include <QString>
#include <QStringList>

#include <optional>

// One parsed command line: ACCOUNT.json, the call and its typed arguments. Only the members a call uses
// are set.
struct MailToolCommand {
    enum class Call {
        firstLoad,
        page,
        unread,
        flagged,
        sync,
        fetch,
        search,
        flag,
        seen,
        move,
        moveRole,
        send,
        draft,
    };

    QString accountFile;
    Call call = Call::firstLoad;
    QString folder;
    qint64 uid = 0;
    int page = 1;
    qint64 lastUid = 0;
    std::optional<qint64> uidValidity;
    QString text;
    bool on = false;
    QString targetFolder;
    MailboxFlag role = MailboxFlag::none;
    QString messageFile;
    std::optional<qint64> replaceUid;

    // Arguments after the program name. Throws MailToolError (usage) for anything it does not accept.
    static MailToolCommand parse(const QStringList &arguments);
    // What the tool prints for a usage error.
    static QString usageText();

    bool operator==(const MailToolCommand &) const = default;
};
