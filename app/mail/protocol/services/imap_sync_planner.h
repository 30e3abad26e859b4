#pragma once

#include <QtGlobal>

#include <optional>

// An inclusive range of UIDs.
struct ImapUidRange {
    qint64 firstUid = 0;
    qint64 lastUid = 0;

    bool operator==(const ImapUidRange &) const = default;
};

// What an incremental folder sync fetches: everything again (rebuild), or the new UIDs and a window of the
// most recent known UIDs (to refresh flags and notice deletions).
struct ImapSyncPlan {
    bool rebuild = false;
    std::optional<ImapUidRange> newRange;
    std::optional<ImapUidRange> refreshWindow;

    bool operator==(const ImapSyncPlan &) const = default;
};

class ImapSyncPlanner {
public:
    static constexpr qint64 refreshWindowSize = 30;

    static ImapSyncPlan create(std::optional<qint64> uidNext, std::optional<qint64> uidValidity,
                               qint64 lastUid, std::optional<qint64> storedUidValidity);
};
