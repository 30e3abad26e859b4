#pragma once

#include "mail/sync/preferences/sync_preferences.h"

#include <QCoroTask>
#include <QString>

class SecureStore;

// Keeps SyncPreferences as JSON text under one key of the secure store. Reads never fail: an absent,
// empty, unreadable or malformed value gives the defaults. Save errors (SecureStoreError) reach the caller.
class SyncPreferencesStore {
public:
    explicit SyncPreferencesStore(SecureStore &store) : m_store(store) {}

    static QString key(); // "vontari_sync_preferences_v1"

    QCoro::Task<SyncPreferences> read();
    QCoro::Task<void> save(SyncPreferences preferences);

private:
    SecureStore &m_store;
};
