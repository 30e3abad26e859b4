#pragma once

#include <optional>

// Moving through the message list from the keyboard: Up/Down (and k/j) open the previous or next row.
namespace ListKeys {

// The row a step from the row `from` leads to; the first row when `from` is -1 (or out of the list);
// nothing past either end or in an empty list.
std::optional<int> adjacentRow(int from, int step, int count);

} // namespace ListKeys
