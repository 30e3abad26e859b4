#pragma once

#include <chrono>
#include <functional>

// Hides the reading pane's header while the reader scrolls down and shows it again when it scrolls back
// up or reaches the top. After every show/hide change nothing toggles for 220 ms.
class HeaderAutoHide {
public:
    using Clock = std::function<std::chrono::milliseconds()>;
    static constexpr std::chrono::milliseconds pause{220};
    static constexpr double topOffset = 4;
    static constexpr double threshold = 24;

    // clock: a monotonic time; the steady clock when empty.
    explicit HeaderAutoHide(Clock clock = {});

    bool hidden() const { return m_hidden; }
    double lastOffset() const { return m_lastOffset; }
    double headerHeight() const { return m_headerHeight; }

    // Header shown, last offset and accumulator 0 (a new message).
    void reset();
    // Stores a measured header height when it differs by more than 0.5; true when stored.
    bool setHeaderHeight(double height);
    // The reader's scroll offset; true when the hidden state changed.
    bool _onReaderScroll(double offset);
    // Shows or hides the header directly (e.g. when details open); true when changed.
    bool setHidden(bool hidden);

private:
    Clock m_clock;
    bool m_hidden = false;
    double m_lastOffset = 0;
    double m_accumulator = 0;
    double m_headerHeight = 0;
    std::chrono::milliseconds m_lastToggle{std::chrono::milliseconds::min()};
};
