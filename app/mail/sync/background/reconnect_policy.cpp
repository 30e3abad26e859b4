/*
 * Computes the back-off delay: the base delay doubled once per attempt and capped, then scaled by
 * the clamped jitter and capped again.
 */
#include "mail/sync/background/reconnect_policy.h"

#include <algorithm>
#include <cmath>

std::chrono::milliseconds ReconnectPolicy::delayForAttempt(int attempt, double jitter)
{
    const int n = std::max(attempt, 1);
    const double j = std::isnan(jitter) ? 0.0 : std::clamp(jitter, -0.25, 0.25);
    const long long exponent = std::min(n - 1, 10);
    const long long d = std::min(static_cast<long long>(baseDelay.count()) * (1LL << exponent),
                                 static_cast<long long>(maxDelay.count()));
    // Attempt 3 with jitter 0.1 gives 20000 × 1.1 = 22000 ms; at the cap, +25 % is clamped back to
    // 300000.
    const long long delay = std::llround(double(d) * (1.0 + j));
    return std::chrono::milliseconds(std::clamp(delay, 0LL, static_cast<long long>(maxDelay.count())));
}
