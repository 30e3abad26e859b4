#pragma once

#include <chrono>
#include <ctime>
#include <optional>
#include <vector>

// Thrown by a blocking call when one of the active time limits has run out; `id` names that limit.
struct MailDeadlineExpired {
    int id = 0;
};

// The nested time limits of one connection (a step, and possibly a tighter limit inside it). Each
// blocking library call gets at most the time left before the nearest limit.
class MailDeadlines {
public:
    using Clock = std::chrono::steady_clock;

    int push(int seconds);
    void pop(int id);

    // Seconds the next blocking call may wait: the response time-out, capped by the time left (>= 1).
    std::time_t callTimeout(int responseTimeoutSeconds) const;
    // The limit that ran out first (the innermost of equal ones), if any has.
    std::optional<int> expired() const;
    // The limit that ends first, if any is active.
    std::optional<int> nearest() const;
    // Throws MailDeadlineExpired when a limit has run out.
    void check() const;

private:
    struct Limit {
        int id;
        Clock::time_point end;
    };
    std::vector<Limit> m_limits;
    int m_nextId = 1;
};

// Pops a pushed limit when the scope ends.
class MailDeadlineScope {
public:
    MailDeadlineScope(MailDeadlines &deadlines, int seconds)
        : m_deadlines(deadlines), m_id(deadlines.push(seconds))
    {}
    ~MailDeadlineScope() { m_deadlines.pop(m_id); }
    MailDeadlineScope(const MailDeadlineScope &) = delete;
    MailDeadlineScope &operator=(const MailDeadlineScope &) = delete;
    int id() const { return m_id; }

private:
    MailDeadlines &m_deadlines;
    int m_id;
};

// Runs fn under a limit of `seconds`; when that limit (and not an outer one) runs out, throws onExpire().
template <typename F, typename E>
auto runWithinLimit(MailDeadlines &deadlines, int seconds, F &&fn, E &&onExpire)
{
    MailDeadlineScope scope(deadlines, seconds);
    try {
        return fn();
    } catch (const MailDeadlineExpired &expired) {
        if (expired.id == scope.id())
            throw onExpire();
        throw;
    }
}
