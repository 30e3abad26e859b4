#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Wrong PINs in a row and when the next try is allowed, kept across restarts. The first four wrong PINs
// cost nothing; from the fifth on each one makes the user wait longer: 30 s, 1 min, 5 min, 15 min, then an
// hour for every further one. The wait never grows past an hour, so nobody is locked out for good (and the
// lock screen's forgotten-PIN path is always there).
struct PinAttempts {
    int failures = 0;
    std::optional<QDateTime> retryAt; // UTC

    // The wait that `failures` wrong PINs in a row earn.
    static int delaySeconds(int failures);

    // Stored JSON {"failures": n, "retry_at": "...Z"}; anything unreadable reads as no failures.
    static PinAttempts fromJson(const QString &text);
    QString toJson() const;

    PinAttempts afterFailure(const QDateTime &now) const;
    // The same record with a wait that ends no later than the delay its failures earned from `now`: a
    // clock set back (a year, say) never stretches a wait.
    PinAttempts boundedAt(const QDateTime &now) const;
    // Whole seconds still to wait at `now` (0 when a try is allowed).
    int secondsToWait(const QDateTime &now) const;

    bool operator==(const PinAttempts &) const = default;
};
