/*
 * Loads and saves the sync settings as one JSON string in the secure store, and turns every
 * failure on the read side into the default settings.
 */
#include "mail/sync/preferences/sync_preferences_store.h"

#include "foundation/log.h"
#include "foundation/secure_store.h"
#include "foundation/storage/json_text.h"

QString SyncPreferencesStore::key()
{
    return QStringLiteral("vontari_sync_preferences_v1");
}

QCoro::Task<SyncPreferences> SyncPreferencesStore::read()
{
    std::optional<QString> value;
    try {
        const QString storeKey = key();
        value = co_await m_store.read(storeKey);
    } catch (const SecureStoreError &error) {
        // A store error is only logged, so the caller gets defaults and cannot tell them apart
        // from saved settings.
        logLine("vontari.sync",
                QStringLiteral("reading sync preferences failed, using defaults: %1").arg(error.message()));
        co_return SyncPreferences{};
    }
    // Absent or whitespace-only text means nothing has been saved yet.
    if (!value || value->trimmed().isEmpty()) {
        co_return SyncPreferences{};
    }
    const std::optional<nlohmann::ordered_json> json = JsonText::parse(*value);
    if (!json) {
        co_return SyncPreferences{};
    }
    // Parsed JSON still goes through fromJson, so a non-object or a mistyped member also yields
    // the defaults.
    co_return SyncPreferences::fromJson(*json);
}

QCoro::Task<void> SyncPreferencesStore::save(SyncPreferences preferences)
{
    const QString storeKey = key();
    const QString text = JsonText::fromUtf8(preferences.toJson().dump());
    co_await m_store.write(storeKey, text);
}
