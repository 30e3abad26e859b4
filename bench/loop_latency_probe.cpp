/*
 * Samples event-loop lateness. start() clears the samples and sets the reference time, and each
 * timer tick appends how far its gap since the previous tick went past the interval. figures()
 * summarises a sorted copy, and samples stay after stop(), so figures() can be read afterwards.
 */
#include "loop_latency_probe.h"

#include <algorithm>

namespace {
constexpr int kIntervalMs = 1;
}

LoopLatencyProbe::LoopLatencyProbe(QObject *parent) : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &LoopLatencyProbe::_tick);
}

void LoopLatencyProbe::start()
{
    m_lateMs.clear();
    // Room for 1 << 20 samples, about 17 minutes of 1 ms ticks, so push_back rarely reallocates
    // during a run.
    m_lateMs.reserve(1 << 20);
    m_clock.start();
    m_last = m_clock.nsecsElapsed();
    m_timer.start();
}

void LoopLatencyProbe::stop()
{
    m_timer.stop();
}

void LoopLatencyProbe::_tick()
{
    const qint64 now = m_clock.nsecsElapsed();
    // Gaps shorter than the interval are clamped to zero: a tick 3.4 ms after the previous one
    // records 2.4 ms, one after 0.7 ms records 0.
    m_lateMs.push_back(std::max(0.0, double(now - m_last) / 1e6 - kIntervalMs));
    m_last = now;
}

LoopLatencyProbe::Figures LoopLatencyProbe::figures() const
{
    Figures out;
    if (m_lateMs.empty())
        return out;
    std::vector<double> sorted = m_lateMs;
    std::sort(sorted.begin(), sorted.end());
    auto at = [&](double q) {
        // The index is floor(q × size), capped at the last element: with 10 samples, 0.99 gives
        // floor(9.9) = 9 and 0.5 gives 5.
        return sorted[std::min(sorted.size() - 1, size_t(q * double(sorted.size())))];
    };
    out.samples = int(sorted.size());
    out.p50Ms = at(0.50);
    out.p99Ms = at(0.99);
    out.maxMs = sorted.back();
    for (double late : sorted) {
        if (late > 16.0) {
            ++out.over16Ms;
            out.stalledMs += late;
        }
    }
    return out;
}
