#pragma once

#include "mail/sync/background/random_source.h"

#include <chrono>
#include <functional>

// The wait before reconnect attempt n of an IDLE connection: the reconnect policy's delay with a jitter of
// 0.4 × r − 0.2 (r uniform in [0, 1)), so about 5, 10, 20, 40, 80, 160 and then 300 seconds, ±20 %.
std::chrono::milliseconds idleReconnectDelay(int attempt, double r);

// idleReconnectDelay with r drawn from `random` for each call.
std::function<std::chrono::milliseconds(int)> idleReconnectDelays(RandomSource random);
