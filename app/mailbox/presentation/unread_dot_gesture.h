#pragma once

#include <QtGlobal>

// The pointer rules of a row's unread marker: how far the circle follows the pointer and whether the
// release toggles the read state.
class UnreadDotGesture {
public:
    static constexpr qreal maxShift = 40;
    static constexpr qreal tapSlop = 10;
    static constexpr qreal dragToggle = 14;

    // The circle follows the pointer's x offset, clamped to ±40, on an unread message only.
    static qreal shift(qreal dx, bool unread);
    // A tap (largest distance below 10), or on an unread message a drag of the circle beyond 14 either way.
    static bool togglesOnRelease(qreal largestDistance, qreal shift, bool unread);
};
