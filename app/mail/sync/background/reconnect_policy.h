#pragma once

#include <chrono>

// Exponential back-off for re-opening dropped connections: 5 s doubling per attempt up to 300 s,
// with a relative jitter of at most ±25 %.
class ReconnectPolicy {
public:
    static constexpr std::chrono::milliseconds baseDelay{5000};
    static constexpr std::chrono::milliseconds maxDelay{300000};

    // attempt counts from 1 (smaller values count as 1); jitter is limited to -0.25...+0.25.
    static std::chrono::milliseconds delayForAttempt(int attempt, double jitter);
};
