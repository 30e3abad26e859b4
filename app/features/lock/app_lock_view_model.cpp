/*
 * Drives the lock screen. setApp starts a read of any wait still running, and unlock rejects a
 * malformed PIN at once but hands a well-formed one to a coroutine that asks the app's local
 * security service for a verdict. A one-second timer counts the wait down. Both coroutines copy
 * the m_alive flag that the destructor clears, so work resuming after destruction returns without
 * touching members. Only an error kind and a seconds count are stored; errorText turns them into
 * words each time it is read.
 */
#include "features/lock/app_lock_view_model.h"

#include "features/lock/lock_texts.h"
#include "foundation/log.h"
#include "foundation/security/local_security_service.h"
#include "foundation/uncaught_errors.h"

AppLockViewModel::AppLockViewModel(QObject *parent) : QObject(parent)
{
    // Each timeout takes one second off m_waitSeconds in _tick, so the shown wait falls in whole
    // seconds.
    m_countdown.setInterval(1000);
    connect(&m_countdown, &QTimer::timeout, this, &AppLockViewModel::_tick);
}

AppLockViewModel::~AppLockViewModel()
{
    *m_alive = false;
}

void AppLockViewModel::setApp(VontariMailApp *app)
{
    if (m_app == app)
        return;
    m_app = app;
    emit appChanged();
    // The stored wait is read as soon as an app is set, so a lockout still running is shown before
    // any PIN is typed.
    if (m_app)
        UncaughtErrors::runDetached(_readWait());
}

QString AppLockViewModel::errorText() const
{
    switch (m_error) {
    case Error::none:
        return {};
    case Error::format:
        return LockTexts::enterPinFormat();
    case Error::incorrect:
        // With 30 seconds left this gives "Incorrect PIN." plus a space and the wait text; once
        // _tick reaches 0 the error is cleared and the text goes.
        return m_waitSeconds > 0
                   ? LockTexts::incorrectPin() + QLatin1Char(' ') + LockTexts::waitBeforeTrying(m_waitSeconds)
                   : LockTexts::incorrectPin();
    case Error::waiting:
        return LockTexts::waitBeforeTrying(m_waitSeconds);
    case Error::checkFailed:
        return LockTexts::checkFailed();
    }
    return {};
}

void AppLockViewModel::setAlbanian(bool albanian)
{
    if (m_albanian == albanian)
        return;
    m_albanian = albanian;
    emit changed();
}

void AppLockViewModel::unlock(const QString &pin)
{
    // The busy flag keeps a second check from starting while one is under way.
    if (m_busy || !m_app)
        return;
    if (!LocalSecurityService::isPinFormat(pin)) {
        m_error = Error::format;
        emit changed();
        return;
    }
    UncaughtErrors::runDetached(_unlock(pin.trimmed()));
}

QCoro::Task<void> AppLockViewModel::_unlock(QString pin)
{
    auto alive = m_alive;
    m_busy = true;
    m_error = Error::none;
    emit changed();
    PinVerdict verdict;
    try {
        verdict = co_await m_app->localSecurity().verifyPin(pin);
    } catch (...) {
        logLine("vontari.security",
                QStringLiteral("PIN check failed: ") + UncaughtErrors::describe(std::current_exception()));
        // After destruction nothing here may be touched, so the failure is only logged.
        if (!*alive)
            co_return;
        m_busy = false;
        m_error = Error::checkFailed;
        emit changed();
        emit settled();
        co_return;
    }
    // m_app is a QPointer, so an app destroyed during the check reads as null here.
    if (!*alive || !m_app)
        co_return;
    switch (verdict.kind) {
    case PinVerdict::Kind::correct:
    case PinVerdict::Kind::noPin:
        // The busy flag stays: the screen goes away.
        m_app->unlock();
        break;
    case PinVerdict::Kind::wrong:
        m_busy = false;
        m_error = Error::incorrect;
        _startWait(verdict.waitSeconds);
        emit refused();
        break;
    case PinVerdict::Kind::waiting:
        m_busy = false;
        m_error = Error::waiting;
        _startWait(verdict.waitSeconds);
        emit refused();
        break;
    // A malformed verdict does not emit refused, so the screen keeps the field's text.
    case PinVerdict::Kind::malformed:
        m_busy = false;
        m_error = Error::format;
        break;
    }
    emit changed();
    emit settled();
}

QCoro::Task<void> AppLockViewModel::_readWait()
{
    auto alive = m_alive;
    int seconds = 0;
    try {
        seconds = co_await m_app->localSecurity().secondsToWait();
    } catch (...) {
        logLine("vontari.security", QStringLiteral("reading the PIN wait failed: ") +
                                        UncaughtErrors::describe(std::current_exception()));
    }
    if (!*alive)
        co_return;
    // A refusal or error already shown is not replaced. A failed read leaves seconds at 0, so
    // nothing is shown.
    if (seconds > 0 && m_error == Error::none) {
        m_error = Error::waiting;
        _startWait(seconds);
        emit changed();
    }
    emit settled();
}

void AppLockViewModel::_startWait(int seconds)
{
    m_waitSeconds = seconds;
    // A zero wait stops the timer instead of starting it.
    if (seconds > 0)
        m_countdown.start();
    else
        m_countdown.stop();
}

void AppLockViewModel::_tick()
{
    if (m_waitSeconds > 0)
        --m_waitSeconds;
    // Example: with 2 seconds left, two ticks bring it to 0, stop the timer and clear a waiting or
    // incorrect error. Format and checkFailed errors stay.
    if (m_waitSeconds == 0) {
        m_countdown.stop();
        if (m_error == Error::waiting || m_error == Error::incorrect)
            m_error = Error::none;
    }
    emit changed();
}

void AppLockViewModel::forgetPin()
{
    if (m_app)
        m_app->forgetPin();
}
