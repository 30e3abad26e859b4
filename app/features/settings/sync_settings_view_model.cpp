/*
 * Holds the sync preferences the screen edits: loading them once an app is set, and writing the
 * whole record back after each change. setApp starts _load, which reads the record through the
 * app's secure store and clears loading. Each setter builds a copy and hands it to _change, which
 * drops edits that change nothing, updates the in-memory record, emits changed and starts _save.
 * The shared alive flag is cleared in the destructor, so that coroutines resuming afterwards
 * return without touching members. settled follows a completed load and each save that ends in
 * success or in a SecureStoreError.
 */
#include "features/settings/sync_settings_view_model.h"

#include "foundation/localization.h"
#include "foundation/log.h"
#include "foundation/secure_store.h"
#include "foundation/session_store.h"
#include "foundation/uncaught_errors.h"
#include "mail/sync/preferences/sync_preferences_store.h"

#include <algorithm>

namespace {

// The fixed interval choices in minutes; intervalChoices adds a stored value that is not one of
// them.
const QList<int> kIntervals{1, 5, 15, 30};
// 1440: the largest accepted interval, and the modulus that wraps timeText's input.
constexpr int kMinutesPerDay = 24 * 60;

} // namespace

SyncSettingsViewModel::SyncSettingsViewModel(QObject *parent) : QObject(parent) {}

// Clearing the shared flag tells a pending _load or _save that the object is gone once their await
// returns.
SyncSettingsViewModel::~SyncSettingsViewModel()
{
    *m_alive = false;
}

void SyncSettingsViewModel::setApp(VontariMailApp *app)
{
    // Setting the same app again neither re-emits appChanged nor reads the record a second time.
    if (m_app == app)
        return;
    m_app = app;
    emit appChanged();
    // A null app starts no read and leaves the current preferences and loading state as they are.
    if (m_app)
        UncaughtErrors::runDetached(_load());
}

QCoro::Task<void> SyncSettingsViewModel::_load()
{
    // The coroutine holds its own reference to the flag, because the object may be destroyed while
    // read() is pending.
    auto alive = m_alive;
    SyncPreferencesStore store(m_app->sessionStore().secureStore());
    // If read() throws, the exception leaves the task here: loading stays true and settled is not
    // emitted.
    const SyncPreferences preferences = co_await store.read();
    if (!*alive)
        co_return;
    // An edit made while the read was pending is replaced in memory by the stored record.
    m_preferences = preferences;
    m_loading = false;
    emit changed();
    emit settled();
}

QVariantList SyncSettingsViewModel::intervalChoices() const
{
    // For example, a stored 60 gives 1, 5, 15, 30, 60, and a stored 10 is sorted into 1, 5, 10,
    // 15, 30.
    QList<int> choices = kIntervals;
    if (!choices.contains(m_preferences.intervalMinutes)) {
        choices.append(m_preferences.intervalMinutes);
        std::sort(choices.begin(), choices.end());
    }
    // Each entry is a map holding the minutes under "value" and text such as "15 min" under
    // "label".
    QVariantList out;
    for (int minutes : choices)
        out.append(QVariantMap{{QStringLiteral("value"), minutes},
                               {QStringLiteral("label"), QString::number(minutes) + QStringLiteral(" min")}});
    return out;
}

QString SyncSettingsViewModel::timeText(int minuteOfDay)
{
    // The double modulo keeps negatives in range: -30 gives -30 % 1440 = -30, then +1440 = 1410,
    // which shows as "23:30"; 1500 wraps to 60, which shows as "01:00".
    const int minute = ((minuteOfDay % kMinutesPerDay) + kMinutesPerDay) % kMinutesPerDay;
    return QStringLiteral("%1:%2")
        .arg(minute / 60, 2, 10, QLatin1Char('0'))
        .arg(minute % 60, 2, 10, QLatin1Char('0'));
}

void SyncSettingsViewModel::setBackgroundSync(bool on)
{
    _change(m_preferences.copyWith(on));
}

void SyncSettingsViewModel::setIntervalMinutes(int minutes)
{
    // While background sync is off, the call is dropped without emitting changed, so the screen
    // keeps showing the stored interval.
    if (!m_preferences.backgroundSync || minutes < 1 || minutes > kMinutesPerDay)
        return;
    _change(m_preferences.copyWith({}, minutes));
}

void SyncSettingsViewModel::setQuietHoursEnabled(bool on)
{
    _change(m_preferences.copyWith({}, {}, {}, on));
}

void SyncSettingsViewModel::setQuietStart(int hours, int minutes)
{
    // Valid input maps to a minute of the day from 0 to 1439; for example, 22 and 0 give 1320.
    if (!m_preferences.quietHoursEnabled || hours < 0 || hours > 23 || minutes < 0 || minutes > 59)
        return;
    _change(m_preferences.copyWith({}, {}, {}, {}, hours * 60 + minutes));
}

void SyncSettingsViewModel::setQuietEnd(int hours, int minutes)
{
    if (!m_preferences.quietHoursEnabled || hours < 0 || hours > 23 || minutes < 0 || minutes > 59)
        return;
    _change(m_preferences.copyWith({}, {}, {}, {}, {}, hours * 60 + minutes));
}

void SyncSettingsViewModel::_change(const SyncPreferences &next)
{
    // Re-setting the current value neither emits changed nor starts a save.
    if (next == m_preferences)
        return;
    // The screen updates before the write; a failed save does not put the earlier value back.
    m_preferences = next;
    emit changed();
    // Each accepted change starts its own save of the full record, taken by value, so every save
    // writes the state as it stood when it began.
    UncaughtErrors::runDetached(_save(next));
}

QCoro::Task<void> SyncSettingsViewModel::_save(SyncPreferences preferences)
{
    auto alive = m_alive;
    QPointer<VontariMailApp> app = m_app;
    bool stored = true;
    try {
        if (app) {
            SyncPreferencesStore store(app->sessionStore().secureStore());
            co_await store.save(preferences);
        }
    } catch (const SecureStoreError &) {
        stored = false;
    }
    if (!*alive)
        co_return;
    if (stored) {
        emit saved();
    } else {
        logLine("vontari.settings", QStringLiteral("saving the sync preferences failed"));
        // AppText::tr receives the message in both of the app's languages.
        emit snack(AppText::tr(QStringLiteral("The setting could not be saved. Try again."),
                               QStringLiteral("Cilësimi nuk u ruajt. Provo përsëri.")));
    }
    emit settled();
}
