#pragma once

#include "foundation/admin/remote_app_settings.h"

#include <QCoroTask>

class SecureStore;

// The last fetched settings, one secure-store entry "vontari_remote_app_config_v1".
class RemoteConfigCache {
public:
    static constexpr const char *kKey = "vontari_remote_app_config_v1";

    explicit RemoteConfigCache(SecureStore &store) : m_store(store) {}

    // None when the entry is missing, empty, not JSON or not an object; read errors count as missing.
    QCoro::Task<std::optional<RemoteAppSettings>> read();
    // Store errors propagate.
    QCoro::Task<void> save(RemoteAppSettings settings);

private:
    SecureStore &m_store;
};
