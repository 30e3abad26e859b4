/*
 * Backs the security settings screen. setApp loads the stored preferences. The PIN switch goes
 * through the local security service: setPin, or verifyPin and then removePin. Every other option
 * is written through the session store by _save. Each success passes through _publish, which keeps
 * the copy the screen reads and hands it to the app. Coroutines hold the m_alive flag that the
 * destructor clears, and return untouched when they resume after destruction. Failures are logged
 * and reported through the snack signal.
 */
#include "features/lock/security_settings_view_model.h"

#include "features/lock/lock_texts.h"
#include "foundation/log.h"
#include "foundation/security/local_security_service.h"
#include "foundation/session_store.h"
#include "foundation/uncaught_errors.h"

namespace {

// It reads std::current_exception(), so it is only meaningful when called from inside a catch
// block.
void logFailure(const QString &what)
{
    logLine("vontari.security",
            what + QStringLiteral(": ") + UncaughtErrors::describe(std::current_exception()));
}

} // namespace

SecuritySettingsViewModel::SecuritySettingsViewModel(QObject *parent) : QObject(parent) {}

SecuritySettingsViewModel::~SecuritySettingsViewModel()
{
    *m_alive = false;
}

void SecuritySettingsViewModel::setApp(VontariMailApp *app)
{
    if (m_app == app)
        return;
    m_app = app;
    emit appChanged();
    if (m_app)
        UncaughtErrors::runDetached(_load());
}

QCoro::Task<void> SecuritySettingsViewModel::_load()
{
    auto alive = m_alive;
    m_loading = true;
    emit changed();
    // Starting from the current preferences means a failed read keeps what was already shown.
    SecurityPreferences preferences = m_preferences;
    try {
        preferences = co_await m_app->localSecurity().readPreferences();
    } catch (...) {
        logFailure(QStringLiteral("reading the security settings failed"));
    }
    if (!*alive)
        co_return;
    // Loading ends on failure as well, with the earlier preferences kept.
    m_loading = false;
    m_preferences = preferences;
    emit changed();
    emit settled();
}

QString SecuritySettingsViewModel::pinError(const QString &pin) const
{
    return LocalSecurityService::isPinFormat(pin) ? QString() : LockTexts::pinFormat();
}

QString SecuritySettingsViewModel::confirmError(const QString &pin, const QString &confirmation) const
{
    // Both sides are trimmed, so "1234 " and "1234" match.
    return pin.trimmed() == confirmation.trimmed() ? QString() : LockTexts::pinsDiffer();
}

void SecuritySettingsViewModel::turnPinOn(const QString &pin)
{
    // The format is checked here too, so a malformed PIN never reaches setPin. The busy flag keeps
    // changes from overlapping.
    if (!m_app || m_busy || !LocalSecurityService::isPinFormat(pin))
        return;
    UncaughtErrors::runDetached(_turnPinOn(pin.trimmed()));
}

QCoro::Task<void> SecuritySettingsViewModel::_turnPinOn(QString pin)
{
    auto alive = m_alive;
    m_busy = true;
    emit changed();
    bool saved = false;
    try {
        co_await m_app->localSecurity().setPin(pin);
        saved = true;
    } catch (...) {
        logFailure(QStringLiteral("setting the PIN failed"));
    }
    if (!*alive)
        co_return;
    m_busy = false;
    // The preferences are published with the PIN on only after setPin returned. On failure they
    // stay as they were and the save failure is shown.
    if (saved)
        _publish(m_preferences.copyWith(true));
    else
        emit snack(LockTexts::saveFailed());
    emit changed();
    emit settled();
}

void SecuritySettingsViewModel::turnPinOff(const QString &pin)
{
    // No format check is made here; verifyPin judges the text, and a malformed one comes back as a
    // verdict.
    if (!m_app || m_busy)
        return;
    UncaughtErrors::runDetached(_turnPinOff(pin.trimmed()));
}

QCoro::Task<void> SecuritySettingsViewModel::_turnPinOff(QString pin)
{
    auto alive = m_alive;
    m_busy = true;
    emit changed();
    std::optional<PinVerdict> verdict;
    try {
        verdict = co_await m_app->localSecurity().verifyPin(pin);
        // The PIN is removed only after a correct or noPin verdict. If removePin throws, the
        // verdict is reset, so a save failure is shown rather than success.
        if (verdict->kind == PinVerdict::Kind::correct || verdict->kind == PinVerdict::Kind::noPin)
            co_await m_app->localSecurity().removePin();
    } catch (...) {
        logFailure(QStringLiteral("turning the PIN off failed"));
        verdict.reset();
    }
    if (!*alive)
        co_return;
    m_busy = false;
    if (!verdict) {
        emit snack(LockTexts::saveFailed());
    } else {
        switch (verdict->kind) {
        case PinVerdict::Kind::correct:
        case PinVerdict::Kind::noPin:
            _publish(m_preferences.copyWith(false));
            break;
        case PinVerdict::Kind::wrong:
        // Here malformed is answered like wrong, with the wait appended when the verdict carries
        // one.
        case PinVerdict::Kind::malformed:
            emit snack(verdict->waitSeconds > 0 ? LockTexts::incorrectPin() + QLatin1Char(' ') +
                                                      LockTexts::waitBeforeTrying(verdict->waitSeconds)
                                                : LockTexts::incorrectPin());
            break;
        case PinVerdict::Kind::waiting:
            emit snack(LockTexts::waitBeforeTrying(verdict->waitSeconds));
            break;
        }
    }
    emit changed();
    emit settled();
}

void SecuritySettingsViewModel::setLockOnStartup(bool on)
{
    // The lock options change only while the PIN is on, and only when the value differs, so
    // repeating a value saves nothing.
    if (m_preferences.pinEnabled && on != m_preferences.lockOnStartup)
        UncaughtErrors::runDetached(_save(m_preferences.copyWith({}, on)));
}

void SecuritySettingsViewModel::setLockWhenBackgrounded(bool on)
{
    if (m_preferences.pinEnabled && on != m_preferences.lockWhenBackgrounded)
        UncaughtErrors::runDetached(_save(m_preferences.copyWith({}, {}, on)));
}

void SecuritySettingsViewModel::setAutoLockMinutes(int minutes)
{
    if (!m_preferences.pinEnabled || minutes == m_preferences.autoLockMinutes)
        return;
    // Any value other than 1, 5, 15 or 30 minutes is dropped without a message.
    if (minutes != 1 && minutes != 5 && minutes != 15 && minutes != 30)
        return;
    UncaughtErrors::runDetached(_save(m_preferences.copyWith({}, {}, {}, minutes)));
}

void SecuritySettingsViewModel::setHideNotificationPreview(bool on)
{
    // Unlike the lock options, notification previews can be changed with the PIN off.
    if (on != m_preferences.hideNotificationPreview)
        UncaughtErrors::runDetached(_save(m_preferences.copyWith({}, {}, {}, {}, on)));
}

QCoro::Task<void> SecuritySettingsViewModel::_save(SecurityPreferences preferences)
{
    auto alive = m_alive;
    if (!m_app)
        co_return;
    // The screen shows the change at once; a failed save puts the stored record back.
    const SecurityPreferences before = m_preferences;
    m_preferences = preferences;
    emit changed();
    bool saved = false;
    try {
        co_await m_app->sessionStore().saveSecurityPreferences(preferences);
        saved = true;
    } catch (...) {
        logFailure(QStringLiteral("saving the security settings failed"));
    }
    // After destruction even the rollback is skipped.
    if (!*alive)
        co_return;
    if (saved) {
        _publish(preferences);
    } else {
        // A failed save puts back the record from before this change.
        m_preferences = before;
        emit snack(LockTexts::saveFailed());
    }
    emit changed();
    emit settled();
}

void SecuritySettingsViewModel::_publish(const SecurityPreferences &preferences)
{
    // m_preferences is set here too because the PIN paths publish a copy that was never stored in
    // it.
    m_preferences = preferences;
    if (m_app)
        m_app->setSecurityPreferences(preferences);
}
