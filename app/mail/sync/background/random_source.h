#pragma once

#include <functional>

// A source of uniform random numbers in [0, 1). Injected so back-off jitter is reproducible in tests.
using RandomSource = std::function<double()>;

// The process-wide generator (QRandomGenerator::global()).
RandomSource systemRandomSource();
