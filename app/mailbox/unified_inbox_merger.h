#pragma once

#include "mailbox/unified_mail_item.h"

#include <QList>

// Builds the All Inboxes list: one item per unique key (the one with a body, else the newer one), sorted
// newest first with the key as tie-break, so the result does not depend on the order accounts answered in.
class UnifiedInboxMerger {
public:
    static QList<UnifiedMailItem> merge(const QList<UnifiedMailItem> &items);

    // Whether `a` should replace the stored `b` of the same key.
    static bool _prefer(const UnifiedMailItem &a, const UnifiedMailItem &b);
    // Negative when a sorts before b: sortTime descending, then uniqueKey ascending.
    static int _compareNewestFirst(const UnifiedMailItem &a, const UnifiedMailItem &b);
    // A non-blank cached text or HTML body, or a non-blank HTML body.
    static bool _hasBody(const MailMessageItem &message);
};
