#pragma once

#include "foundation/admin/app_settings_source.h"

#include <QObject>

#include <optional>

// Answers the root's settings fetches with whatever the test sets; can hold a fetch until released. Keeps
// `cached` as the device's cached settings (none by default).
class ScriptedSettingsSource : public QObject, public AppSettingsSource {
    Q_OBJECT
public:
    QCoro::Task<RemoteAppSettings> fetchAppSettings() override;
    QCoro::Task<std::optional<RemoteAppSettings>> cachedAppSettings() override;
    const AppConfig &config() const override { return m_config; }

    RemoteAppSettings next = RemoteAppSettings::builtInDefaults();
    std::optional<RemoteAppSettings> cached;
    bool hold = false;
    int fetches = 0;
    int answered = 0;
    AppConfig m_config;

signals:
    void released();
    void fetchAnswered();
};
