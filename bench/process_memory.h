#pragma once

#include <QtGlobal>

// This process's memory from /proc/self/status, in kB (0 when unreadable).
namespace ProcessMemory {
qint64 residentKb(); // VmRSS
qint64 peakKb();     // VmHWM, the resident high-water mark
} // namespace ProcessMemory
