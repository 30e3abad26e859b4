/*
 * Computes the next row for keyboard navigation within the message list.
 */
#include "mailbox/presentation/list_keys.h"

namespace ListKeys {

std::optional<int> adjacentRow(int from, int step, int count)
{
    if (count <= 0 || step == 0)
        return std::nullopt;
    // An out-of-range start goes to row 0 whatever the step's sign.
    if (from < 0 || from >= count)
        return 0;
    const int next = from + step;
    if (next < 0 || next >= count)
        return std::nullopt;
    return next;
}

} // namespace ListKeys
