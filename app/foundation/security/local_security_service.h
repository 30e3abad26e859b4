#pragma once

#include "foundation/security/pin_attempts.h"
#include "foundation/storage/security_preferences.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <functional>
#include <stdexcept>

class SessionStore;

// A PIN that is not 4 to 8 digits.
class PinFormatError : public std::invalid_argument {
public:
    PinFormatError() : std::invalid_argument("PIN must contain 4 to 8 digits.") {}
};

// What a PIN check found.
struct PinVerdict {
    enum class Kind {
        correct,   // unlock
        wrong,     // counted; waitSeconds is the wait it earned before the next try
        waiting,   // not checked: an earlier wait still runs for waitSeconds
        malformed, // not 4 to 8 digits: not checked, not counted
        noPin,     // no usable hash is stored: the PIN is off (the preferences say so from now on)
    };
    Kind kind = Kind::wrong;
    int waitSeconds = 0;
    bool operator==(const PinVerdict &) const = default;
};

// The application PIN over the session store: set, check, change, remove. The PIN is kept as a salted
// Argon2id hash (foundation/security/pin_hash); a hash of the unsalted SHA-256 form of earlier versions is
// accepted once and replaced. Wrong PINs in a row earn growing waits that survive a restart
// (foundation/security/pin_attempts, under "security_pin_attempts_v1"). A missing or unreadable hash means
// the PIN is off: the lock never keeps anyone out for want of a hash. Storage failures propagate.
class LocalSecurityService {
public:
    using Clock = std::function<QDateTime()>;

    explicit LocalSecurityService(SessionStore &store, Clock clock = {});

    // 4 to 8 ASCII digits, after trimming.
    static bool isPinFormat(const QString &pin);

    // Throws PinFormatError unless the trimmed PIN is 4 to 8 digits; stores its hash, turns pinEnabled on
    // and forgets earlier wrong tries.
    QCoro::Task<void> setPin(QString pin);
    QCoro::Task<PinVerdict> verifyPin(QString pin);
    // Deletes the hash, turns pinEnabled off and forgets wrong tries.
    QCoro::Task<void> removePin();
    // The preferences as they hold: pinEnabled without a usable hash is turned off (and saved so).
    QCoro::Task<SecurityPreferences> readPreferences();
    // Seconds before the next try is allowed (0 when it is).
    QCoro::Task<int> secondsToWait();

    // The unsalted hash of earlier versions (SHA-256, lower-case hexadecimal).
    static QString _hash(const QString &pin);

private:
    QCoro::Task<PinAttempts> _readAttempts();
    QCoro::Task<void> _saveAttempts(PinAttempts attempts);
    QCoro::Task<std::optional<QString>> _usableHash();
    QDateTime _now() const;

    SessionStore &m_store;
    Clock m_clock;
};
