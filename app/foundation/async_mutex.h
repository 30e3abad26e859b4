#pragma once

#include <QCoroTask>

#include <coroutine>
#include <deque>
#include <utility>

// A non-re-entrant asynchronous lock for coroutines that all run on one thread.
// `co_await mutex.lock()` yields a guard; the lock is released when the guard goes away.
// Waiters get the lock in the order they asked for it.
class AsyncMutex {
public:
    class Guard {
    public:
        Guard() = default;
        explicit Guard(AsyncMutex *mutex) : m_mutex(mutex) {}
        Guard(Guard &&other) noexcept : m_mutex(std::exchange(other.m_mutex, nullptr)) {}
        Guard &operator=(Guard &&other) noexcept;
        Guard(const Guard &) = delete;
        Guard &operator=(const Guard &) = delete;
        ~Guard() { release(); }
        void release();
        bool ownsLock() const { return m_mutex != nullptr; }

    private:
        AsyncMutex *m_mutex = nullptr;
    };

    AsyncMutex() = default;
    AsyncMutex(const AsyncMutex &) = delete;
    AsyncMutex &operator=(const AsyncMutex &) = delete;

    QCoro::Task<Guard> lock();
    bool isLocked() const { return m_locked; }
    int waiterCount() const { return int(m_waiters.size()); }

private:
    // One queued lock request; lives in the frame of lock() and leaves the queue when destroyed.
    struct Waiter {
        explicit Waiter(AsyncMutex *mutex) : mutex(mutex) {}
        Waiter(const Waiter &) = delete;
        Waiter &operator=(const Waiter &) = delete;
        ~Waiter();
        AsyncMutex *mutex;
        std::coroutine_handle<> handle;
        bool queued = false;
    };
    // Copyable awaitable that queues its Waiter.
    struct WaitAwaiter {
        Waiter *waiter;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle);
        void await_resume() const noexcept {}
    };

    void unlock();

    bool m_locked = false;
    std::deque<Waiter *> m_waiters;
};
