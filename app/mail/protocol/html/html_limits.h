#pragma once

#include <QtGlobal>

// Bounds on what the HTML sanitiser will parse. The HTML tree builder scans its stack of open elements for
// many tags, so very deep nesting costs quadratic time; bodies past these bounds are shown as plain text.
namespace HtmlLimits {
constexpr qsizetype maxInputLength = 8 * 1024 * 1024; // UTF-16 code units
constexpr qsizetype maxTagCount = 250000;             // start and end tags, estimated before parsing
constexpr int maxNestingEstimate = 600;               // open elements, estimated before parsing
constexpr int maxSerialisedDepth = 1000;              // deeper elements only contribute their text
} // namespace HtmlLimits
