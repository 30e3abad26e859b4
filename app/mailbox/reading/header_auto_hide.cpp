/*
 * Turns scroll offsets into a hidden or shown header: each change in offset is added to an
 * accumulator that starts over when the direction flips, and passing ±threshold toggles the state.
 * Each toggle opens a pause window during which offsets are tracked but ignored.
 */
#include "mailbox/reading/header_auto_hide.h"

#include <cmath>

HeaderAutoHide::HeaderAutoHide(Clock clock) : m_clock(std::move(clock))
{
    if (!m_clock) {
        m_clock = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch());
        };
    }
}

void HeaderAutoHide::reset()
{
    m_hidden = false;
    m_lastOffset = 0;
    m_accumulator = 0;
}

bool HeaderAutoHide::setHeaderHeight(double height)
{
    if (std::abs(height - m_headerHeight) <= 0.5)
        return false;
    m_headerHeight = height;
    return true;
}

bool HeaderAutoHide::_onReaderScroll(double offset)
{
    const double delta = offset - m_lastOffset;
    m_lastOffset = offset;
    const auto now = m_clock();
    // min() means no toggle yet, so the first scroll is never paused; the offset is still recorded
    // above so the next delta counts from it.
    if (m_lastToggle != std::chrono::milliseconds::min() && now - m_lastToggle < pause) {
        m_accumulator = 0;
        return false;
    }
    // The same direction keeps summing and a reversal restarts from this delta, e.g. +10, +10, -5
    // gives 10, 20, then -5.
    if ((delta > 0 && m_accumulator > 0) || (delta <= 0 && m_accumulator <= 0))
        m_accumulator += delta;
    else
        m_accumulator = delta;

    bool next = m_hidden;
    if (offset <= topOffset)
        next = false;
    else if (m_accumulator > threshold && offset > m_headerHeight)
        next = true;
    else if (m_accumulator < -threshold)
        next = false;
    if (next == m_hidden)
        return false;
    m_lastToggle = now;
    m_accumulator = 0;
    m_hidden = next;
    return true;
}

bool HeaderAutoHide::setHidden(bool hidden)
{
    if (hidden == m_hidden)
        return false;
    m_hidden = hidden;
    m_accumulator = 0;
    return true;
}
