#pragma once

#include <QtGlobal>

#include <atomic>
#include <thread>
#include <vector>

// A loopback port that accepts every connection and never answers (a hung provider, a captive portal): a
// thread of its own accepts, so the benchmark's blocking waits do not stall it, and keeps each connection
// open, unread, until the port goes.
class SilentPort {
public:
    SilentPort() = default;
    ~SilentPort();
    SilentPort(const SilentPort &) = delete;
    SilentPort &operator=(const SilentPort &) = delete;

    // Listens on an ephemeral loopback port; false on failure.
    bool start();
    quint16 port() const { return m_port; }
    // Connections accepted so far.
    int accepted() const { return m_accepted.load(); }

private:
    void acceptLoop();

    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    std::vector<int> m_connections; // touched by the accepting thread only until it has been joined
    std::atomic<int> m_accepted = 0;
};
