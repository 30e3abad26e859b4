#pragma once

#include <QString>

#include <chrono>
#include <functional>

// How ImapIdleManager runs its connections and timers. The defaults are the product's; tests shorten them.
struct ImapIdleSettings {
    QString extraCaFile;             // PEM file trusted beside the system store (AppConfig::extraCaCerts)
    int responseTimeoutSeconds = 25; // response and write time-out of an IDLE connection
    int pushPeriodSeconds = 120;     // IDLE is renewed (or the inbox polled) this often
    std::chrono::milliseconds foregroundHealthCheck = std::chrono::minutes(20);
    std::chrono::milliseconds backgroundHealthCheck = std::chrono::minutes(30);
    // Delay before reconnect attempt n (1, 2, ...). Empty: the reconnect policy with ±20% jitter.
    std::function<std::chrono::milliseconds(int attempt)> reconnectDelay;
};
