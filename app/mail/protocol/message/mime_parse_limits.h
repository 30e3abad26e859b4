#pragma once

#include <QtGlobal>

// Bounds that keep hostile or absurd messages from exhausting memory or the stack.
struct MimeParseLimits {
    qint64 maxMessageBytes = 64 * 1024 * 1024;  // larger input: only the header section is read
    qint64 maxDecodedBytes = 128 * 1024 * 1024; // total decoded part content kept
    int maxDepth = 32;                          // nesting below the message; deeper parts are skipped
    int maxParts = 1000;                        // leaf parts kept, in document order
};
