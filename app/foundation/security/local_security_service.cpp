/*
 * Keeps the application PIN in the session store and checks tries against a persisted failure
 * record. setPin and verifyPin run the slow hash on a pool thread through QtConcurrent and await
 * it, so the calling thread is not blocked. The hash goes through SessionStore, while the failure
 * record is JSON under its own key in the underlying secure store. verifyPin reads the record
 * before the hash and refuses early while a wait runs. Only a wrong answer adds a failure; a right
 * one clears the record and rewrites an outdated hash. A missing or unreadable hash turns the PIN
 * off through readPreferences instead of locking anyone out.
 */
#include "foundation/security/local_security_service.h"

#include "foundation/log.h"
#include "foundation/secure_store.h"
#include "foundation/security/pin_hash.h"
#include "foundation/session_store.h"

#include <QCoroFuture>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Key of the failure record in the secure store. setPin, removePin and a correct verifyPin after
// failures delete it, so a new or confirmed PIN starts without a wait.
const QString kAttemptsKey = QStringLiteral("security_pin_attempts_v1");

} // namespace

// An empty clock makes _now fall back to the system time in UTC; a supplied clock replaces it
// everywhere the service reads the time.
LocalSecurityService::LocalSecurityService(SessionStore &store, Clock clock)
    : m_store(store), m_clock(std::move(clock))
{}

bool LocalSecurityService::isPinFormat(const QString &pin)
{
    // The anchors reject 3 and 9 digits, and the match runs on the trimmed text: " 1234 " passes,
    // "12 34" fails. [0-9] admits ASCII digits only.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{4,8}$"));
    return pattern.match(pin.trimmed()).hasMatch();
}

QString LocalSecurityService::_hash(const QString &pin)
{
    // Delegates to the unsalted SHA-256 form; setPin never stores this form.
    return PinHash::legacySha256(pin);
}

QDateTime LocalSecurityService::_now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

QCoro::Task<void> LocalSecurityService::setPin(QString pin)
{
    if (!isPinFormat(pin))
        throw PinFormatError();
    const QString trimmed = pin.trimmed();
    // The trimmed copy is captured by value because the lambda runs on a pool thread while this
    // coroutine is suspended.
    QFuture<QString> hashing = QtConcurrent::run([trimmed] { return PinHash::create(trimmed); });
    const QString hash = co_await hashing;
    // The hash is saved before pinEnabled is switched on, so a failure between the two leaves a
    // hash with the PIN off rather than the PIN on without a hash.
    co_await m_store.saveSecurityPinHash(hash);
    const SecurityPreferences preferences = co_await m_store.readSecurityPreferences();
    co_await m_store.saveSecurityPreferences(preferences.copyWith(true));
    co_await m_store.secureStore().remove(kAttemptsKey);
}

QCoro::Task<PinVerdict> LocalSecurityService::verifyPin(QString pin)
{
    // A malformed entry returns before the record is read, so it is neither counted nor refused
    // during a running wait.
    if (!isPinFormat(pin))
        co_return PinVerdict{PinVerdict::Kind::malformed, 0};
    const QDateTime now = _now();
    // Reading may clamp a retryAt that lies further ahead than the earned delay and write the
    // shortened record back.
    const PinAttempts attempts = co_await _readAttempts();
    const int wait = attempts.secondsToWait(now);
    // Example: six failures earn 60 s; 20 s after the last one this returns waiting with 40, and
    // nothing is hashed or counted.
    if (wait > 0)
        co_return PinVerdict{PinVerdict::Kind::waiting, wait};

    // Without a usable hash nothing is counted; readPreferences is awaited only for its effect of
    // clearing the PIN and switching pinEnabled off.
    const std::optional<QString> stored = co_await _usableHash();
    if (!stored) {
        const SecurityPreferences repaired = co_await readPreferences(); // turns pinEnabled off
        Q_UNUSED(repaired);
        co_return PinVerdict{PinVerdict::Kind::noPin, 0};
    }
    const QString trimmed = pin.trimmed();
    const QString hash = *stored;
    QFuture<bool> checking = QtConcurrent::run([hash, trimmed] { return PinHash::matches(hash, trimmed); });
    const bool correct = co_await checking;
    if (!correct) {
        // The time is read again after the slow hash, so the wait runs from the answer. The first
        // four wrong PINs return wrong with 0; the fifth stores failures 5 with retryAt now plus
        // 30 s and returns wrong with 30.
        const PinAttempts next = attempts.afterFailure(_now());
        co_await _saveAttempts(next);
        co_return PinVerdict{PinVerdict::Kind::wrong, next.secondsToWait(_now())};
    }
    // The record is deleted only when it holds failures, so the usual correct answer costs no
    // store write.
    if (attempts.failures > 0)
        co_await m_store.secureStore().remove(kAttemptsKey);
    if (PinHash::needsUpgrade(hash)) {
        // The unsalted form of earlier versions (or weaker parameters) is replaced on its first use.
        QFuture<QString> hashing = QtConcurrent::run([trimmed] { return PinHash::create(trimmed); });
        // The new hash is made from the PIN that just matched, so it accepts the same PIN; a
        // failure here propagates after the record was already cleared.
        const QString upgraded = co_await hashing;
        co_await m_store.saveSecurityPinHash(upgraded);
        logLine("vontari.security", QStringLiteral("the PIN hash was upgraded to Argon2id"));
    }
    co_return PinVerdict{PinVerdict::Kind::correct, 0};
}

QCoro::Task<void> LocalSecurityService::removePin()
{
    co_await m_store.clearSecurityPin();
    co_await m_store.secureStore().remove(kAttemptsKey);
}

QCoro::Task<SecurityPreferences> LocalSecurityService::readPreferences()
{
    SecurityPreferences preferences = co_await m_store.readSecurityPreferences();
    // With the PIN off nothing is checked, so a stale or unreadable hash stays in place.
    if (!preferences.pinEnabled)
        co_return preferences;
    const std::optional<QString> hash = co_await _usableHash();
    if (hash)
        co_return preferences;
    // The lock has nothing to check a PIN against: it is off rather than closed for good.
    logLine("vontari.security",
            QStringLiteral("the PIN is on but no usable PIN hash is stored: PIN turned off"));
    // clearSecurityPin deletes the hash and switches pinEnabled off in storage, as removePin
    // relies on; the returned copy is set to match.
    co_await m_store.clearSecurityPin();
    preferences = preferences.copyWith(false);
    co_return preferences;
}

QCoro::Task<int> LocalSecurityService::secondsToWait()
{
    // Reading may also clamp and save the record, so this call can write.
    const PinAttempts attempts = co_await _readAttempts();
    co_return attempts.secondsToWait(_now());
}

QCoro::Task<std::optional<QString>> LocalSecurityService::_usableHash()
{
    const std::optional<QString> stored = co_await m_store.readSecurityPinHash();
    // An unreadable text counts the same as an absent one; a legacy SHA-256 hex counts as usable.
    if (!stored || PinHash::formOf(*stored) == PinHash::Form::unreadable)
        co_return std::nullopt;
    co_return stored;
}

QCoro::Task<PinAttempts> LocalSecurityService::_readAttempts()
{
    const std::optional<QString> text = co_await m_store.secureStore().read(kAttemptsKey);
    if (!text)
        co_return PinAttempts();
    const PinAttempts attempts = PinAttempts::fromJson(*text);
    // The clamped record is written back only when clamping changed it, so a wait stretched by a
    // clock set back is shortened once and stays shortened.
    const PinAttempts bounded = attempts.boundedAt(_now());
    if (!(bounded == attempts))
        co_await _saveAttempts(bounded);
    co_return bounded;
}

QCoro::Task<void> LocalSecurityService::_saveAttempts(PinAttempts attempts)
{
    // Overwrites the whole record; a SecureStoreError from the write reaches the caller of
    // verifyPin.
    co_await m_store.secureStore().write(kAttemptsKey, attempts.toJson());
}
