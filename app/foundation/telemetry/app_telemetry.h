#pragma once

#include "foundation/telemetry/analytics_lifecycle_observer.h"
#include "foundation/telemetry/analytics_service.h"
#include "foundation/telemetry/http_telemetry_transport.h"
#include "foundation/telemetry/secure_telemetry_store.h"

#include <QObject>

#include <memory>

struct AppConfig;
class SessionStore;

// The program's telemetry, assembled once at start-up: the queue in the secure store, the upload to the
// provider, the lifecycle observer with its 300-second heartbeat, and the top-level error handler's
// reports. Consent is the provider's "analytics_enabled" (handed in as settings arrive) and the user's
// "share usage data" privacy switch (read from the session store before every upload and on
// privacyChanged).
class AppTelemetry : public QObject {
    Q_OBJECT

public:
    AppTelemetry(const AppConfig &config, SessionStore &store, QObject *parent = nullptr);
    ~AppTelemetry() override;

    // Loads the kept queue, records the start, installs the error reporter and starts the observer. Never
    // throws; failures are logged.
    void start();
    // The provider's switch, from the settings in force; a change asks consent again.
    void setRemoteAllowed(bool allowed);
    // The user's privacy switch changed: consent is asked again at once.
    void privacyChanged();

    AnalyticsService &service() { return *m_service; }

private:
    QCoro::Task<void> _start();

    SessionStore &m_store;
    bool m_remoteAllowed = true;
    std::unique_ptr<SecureTelemetryStore> m_queueStore;
    std::unique_ptr<HttpTelemetryTransport> m_transport;
    std::unique_ptr<AnalyticsService> m_service;
    std::unique_ptr<AnalyticsLifecycleObserver> m_observer;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
