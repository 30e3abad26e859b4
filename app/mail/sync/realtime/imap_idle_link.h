#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <mutex>

struct _mailstream;

// What an IDLE worker thread and its owner on the UI thread share. The owner can detach (no more
// callbacks reach it) and ask the thread to stop at any time without blocking: a thread waiting in IDLE
// is woken through the library's idle interruption, any other blocking read by shutting its socket down.
class ImapIdleLink {
public:
    // UI side.
    void attach(QObject *receiver);
    void detach();
    void requestStop();
    bool stopRequested() const;
    bool connected() const { return m_connected.load(); }

    // Worker side. post() runs fn on the receiver's thread (with the receiver) unless detached by then.
    void post(std::function<void(QObject *)> fn);
    // Makes the open stream reachable for requestStop(); false when a stop is already requested.
    bool publishStream(_mailstream *stream);
    void unpublishStream();
    // Around mailstream_wait_idle: false (and nothing entered) when a stop is already requested.
    bool enterIdle();
    void leaveIdle();
    void setConnected(bool connected) { m_connected.store(connected); }
    // True once requestStop() shut the socket down: nothing more may be written to it.
    bool socketShutDown() const;

private:
    mutable std::mutex m_mutex;
    QObject *m_receiver = nullptr;
    _mailstream *m_stream = nullptr;
    bool m_stop = false;
    bool m_inIdle = false;
    bool m_shutDown = false;
    std::atomic<bool> m_connected{false};
};
