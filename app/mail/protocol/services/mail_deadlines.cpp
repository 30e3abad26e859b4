/*
 * Keeps the active limits in push order, each with an id from a growing counter. callTimeout caps
 * each call's wait by the time left, while expired, check and nearest pick out one limit by its
 * end.
 */
#include "mail/protocol/services/mail_deadlines.h"

#include <algorithm>
#include <cmath>

int MailDeadlines::push(int seconds)
{
    const int id = m_nextId++;
    m_limits.push_back({id, Clock::now() + std::chrono::seconds(seconds)});
    return id;
}

void MailDeadlines::pop(int id)
{
    // Popping an unknown id, or one already removed, changes nothing.
    m_limits.erase(
        std::remove_if(m_limits.begin(), m_limits.end(), [id](const Limit &l) { return l.id == id; }),
        m_limits.end());
}

std::time_t MailDeadlines::callTimeout(int responseTimeoutSeconds) const
{
    double allowed = responseTimeoutSeconds;
    const auto now = Clock::now();
    for (const Limit &limit : m_limits) {
        const double left = std::chrono::duration<double>(limit.end - now).count();
        // Rounded up, so with 7.2 s left and a response time-out of 20 the call gets 8. A limit
        // already past still yields 1, which leaves the run-out to check.
        allowed = std::min(allowed, std::ceil(left));
    }
    return static_cast<std::time_t>(std::max(1.0, allowed));
}

std::optional<int> MailDeadlines::expired() const
{
    const auto now = Clock::now();
    std::optional<Limit> first;
    for (const Limit &limit : m_limits) {
        // "<=" lets the later-pushed of two limits with the same end win, and limits stay in push
        // order, so the innermost one is returned.
        if (limit.end <= now && (!first || limit.end <= first->end))
            first = limit;
    }
    if (!first)
        return std::nullopt;
    return first->id;
}

void MailDeadlines::check() const
{
    if (const auto id = expired())
        throw MailDeadlineExpired{*id};
}

std::optional<int> MailDeadlines::nearest() const
{
    std::optional<Limit> first;
    for (const Limit &limit : m_limits) {
        if (!first || limit.end <= first->end)
            first = limit;
    }
    if (!first)
        return std::nullopt;
    return first->id;
}
