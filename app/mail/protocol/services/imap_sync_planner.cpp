/*
 * Chooses what an incremental sync fetches from the folder's SELECT values and the last stored
 * UID.
 */
#include "mail/protocol/services/imap_sync_planner.h"

ImapSyncPlan ImapSyncPlanner::create(std::optional<qint64> uidNext, std::optional<qint64> uidValidity,
                                     qint64 lastUid, std::optional<qint64> storedUidValidity)
{
    ImapSyncPlan plan;
    // A missing validity on either side never forces a rebuild; only two known, differing values
    // do.
    if (lastUid < 1 || (storedUidValidity && uidValidity && *storedUidValidity != *uidValidity)) {
        plan.rebuild = true;
        return plan;
    }
    if (uidNext && lastUid + 1 < *uidNext)
        plan.newRange = ImapUidRange{lastUid + 1, *uidNext - 1};
    // E.g. lastUid 100 and uidNext 105 give new 101–104 and window 71–100; lastUid 10 gives window
    // 1–10.
    plan.refreshWindow = ImapUidRange{qMax<qint64>(1, lastUid - (refreshWindowSize - 1)), lastUid};
    return plan;
}
