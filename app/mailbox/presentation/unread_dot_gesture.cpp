/*
 * Decides how far the unread dot follows the pointer and whether releasing it toggles the read
 * state.
 */
#include "mailbox/presentation/unread_dot_gesture.h"

#include <algorithm>
#include <cmath>

qreal UnreadDotGesture::shift(qreal dx, bool unread)
{
    return unread ? std::clamp(dx, -maxShift, maxShift) : 0.0;
}

bool UnreadDotGesture::togglesOnRelease(qreal largestDistance, qreal shiftNow, bool unread)
{
    // Example: a 30-unit drag leaving shift 20 on unread toggles; with shift 12, or on a read
    // message, it does not.
    return largestDistance < tapSlop || (unread && std::abs(shiftNow) > dragToggle);
}
