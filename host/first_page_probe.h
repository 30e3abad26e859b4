#pragma once

class QQuickWindow;

// A start-up measuring aid. When VONTARI_FIRST_PAGE_PROBE holds a row count N, the window prints one line
// "first-page-frame <steady clock µs>" (CLOCK_MONOTONIC on Linux) to standard output once it has swapped the
// first frame that shows a visible list named "messageList" holding at least N rows with its first row
// ("mailRow0") created. Nothing else is printed (no message content). Without the variable nothing is
// connected.
namespace FirstPageProbe {
void attachIfRequested(QQuickWindow &window);
}
