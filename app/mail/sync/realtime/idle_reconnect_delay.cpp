/*
 * Adapts the reconnect policy to IDLE connections.
 */
#include "mail/sync/realtime/idle_reconnect_delay.h"

#include "mail/sync/background/reconnect_policy.h"

std::chrono::milliseconds idleReconnectDelay(int attempt, double r)
{
    // The draw r in [0, 1) maps to [−0.2, 0.2); for example, r = 0.75 gives +0.1, so attempt 2
    // waits 11000 ms.
    return ReconnectPolicy::delayForAttempt(attempt, 0.4 * r - 0.2);
}

std::function<std::chrono::milliseconds(int)> idleReconnectDelays(RandomSource random)
{
    return [random = std::move(random)](int attempt) { return idleReconnectDelay(attempt, random()); };
}
