#pragma once

#include "mailbox/unified_mail_item.h"

#include <QDateTime>
#include <QSet>
#include <QString>

// What one row of the message list shows, computed from a placed message and the screen's state.
struct MailRow {
    QString key;
    QString accountEmail;
    QString personLine;
    QString personEmail;
    QString initial;
    QString accountColor; // "#rrggbb"
    QString date;
    QString subject;
    QString preview;
    bool unread = false;
    bool flagged = false;
    bool pinned = false;
    bool snoozed = false;
    bool open = false;
    bool checked = false;
    bool showAccountChip = false;

    // What the rows are computed against.
    struct Context {
        QDateTime now;
        QSet<QString> pinnedKeys;
        QSet<QString> snoozedKeys; // keys with a wake time still ahead
        QSet<QString> checkedKeys;
        QString openKey;
        bool virtualView = false; // All Inboxes, Unread, Flagged, Pinned, Snoozed: the account chip shows
    };

    // `outgoing`: the row's folder is a Sent or Drafts folder (the person is the first recipient).
    static MailRow from(const UnifiedMailItem &item, bool outgoing, const Context &context);

    bool operator==(const MailRow &) const = default;
};
