#pragma once

#include "foundation/admin/app_settings_source.h"

#include <QObject>

// Answers the root's settings fetches with whatever the test sets; can hold a fetch until released.
class ScriptedSettingsSource : public QObject, public AppSettingsSource {
    Q_OBJECT
public:
    QCoro::Task<RemoteAppSettings> fetchAppSettings() override;
    const AppConfig &config() const override { return m_config; }

    RemoteAppSettings next = RemoteAppSettings::builtInDefaults();
    bool hold = false;
    int fetches = 0;
    AppConfig m_config;

signals:
    void released();
};
