#include "foundation/async_mutex.h"

#include <algorithm>

AsyncMutex::Guard &AsyncMutex::Guard::operator=(Guard &&other) noexcept
{
    if (this != &other) {
        release();
        m_mutex = std::exchange(other.m_mutex, nullptr);
    }
    return *this;
}

void AsyncMutex::Guard::release()
{
    if (AsyncMutex *mutex = std::exchange(m_mutex, nullptr)) {
        mutex->unlock();
    }
}

AsyncMutex::Waiter::~Waiter()
{
    // A waiting coroutine that is destroyed before it got the lock leaves the queue.
    if (queued) {
        auto &waiters = mutex->m_waiters;
        waiters.erase(std::remove(waiters.begin(), waiters.end(), this), waiters.end());
    }
}

void AsyncMutex::WaitAwaiter::await_suspend(std::coroutine_handle<> handle)
{
    waiter->handle = handle;
    waiter->queued = true;
    waiter->mutex->m_waiters.push_back(waiter);
}

QCoro::Task<AsyncMutex::Guard> AsyncMutex::lock()
{
    if (!m_locked) {
        m_locked = true;
        co_return Guard(this);
    }
    // unlock() hands the lock over directly: m_locked stays true for us.
    Waiter waiter(this);
    co_await WaitAwaiter{&waiter};
    co_return Guard(this);
}

void AsyncMutex::unlock()
{
    if (m_waiters.empty()) {
        m_locked = false;
        return;
    }
    Waiter *next = m_waiters.front();
    m_waiters.pop_front();
    next->queued = false;
    next->handle.resume();
}
