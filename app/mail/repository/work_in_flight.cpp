/*
 * Counts live tokens in a state shared by the counter and its tokens, and finishes the promises
 * queued by drained() when the last token is destroyed.
 */
#include "mail/repository/work_in_flight.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>

#include <vector>

struct WorkInFlight::Token::State {
    int count = 0;
    std::vector<std::shared_ptr<QPromise<void>>> waiters;
};

WorkInFlight::Token::Token(std::shared_ptr<State> state) : m_state(std::move(state))
{
    ++m_state->count;
}

WorkInFlight::Token::~Token()
{
    // A moved-from token has no state and does nothing; otherwise only the destructor that brings
    // the count to zero releases the waiters.
    if (!m_state || --m_state->count > 0)
        return;
    // Moved out first: a waiter resumed later may start new work.
    const std::vector<std::shared_ptr<QPromise<void>>> waiters = std::move(m_state->waiters);
    // This leaves the moved-from vector definitely empty before any waiter runs.
    m_state->waiters.clear();
    for (const std::shared_ptr<QPromise<void>> &waiter : waiters)
        waiter->finish();
}

WorkInFlight::WorkInFlight() : m_state(std::make_shared<Token::State>()) {}

WorkInFlight::~WorkInFlight() = default;

WorkInFlight::Token WorkInFlight::begin()
{
    return Token(m_state);
}

int WorkInFlight::count() const
{
    return m_state->count;
}

QCoro::Task<void> WorkInFlight::drained()
{
    if (m_state->count == 0)
        co_return;
    auto waiter = std::make_shared<QPromise<void>>();
    waiter->start();
    m_state->waiters.push_back(waiter);
    QFuture<void> done = waiter->future();
    co_await done;
}
