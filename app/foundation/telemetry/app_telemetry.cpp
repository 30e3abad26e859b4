#include "foundation/telemetry/app_telemetry.h"

#include "foundation/app_config.h"
#include "foundation/app_version.h"
#include "foundation/device_description.h"
#include "foundation/localization.h"
#include "foundation/log.h"
#include "foundation/platform_info.h"
#include "foundation/session_store.h"
#include "foundation/uncaught_errors.h"

namespace {

// Runs telemetry work on its own; whatever it throws is logged here, never handed to the error handler.
void runQuietly(QCoro::Task<void> task)
{
    [](QCoro::Task<void> t) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (const std::exception &error) {
            logLine("vontari.telemetry", QString::fromUtf8(error.what()));
        }
    }(std::move(task));
}

} // namespace

AppTelemetry::AppTelemetry(const AppConfig &config, SessionStore &store, QObject *parent)
    : QObject(parent), m_store(store),
      m_queueStore(std::make_unique<SecureTelemetryStore>(store.secureStore())),
      m_transport(std::make_unique<HttpTelemetryTransport>(config.apiBaseUrl, config.extraCaCerts))
{
    AnalyticsService::Context context;
    context.installationIdPrefix = config.installationIdPrefix;
    context.deviceId = [&store]() -> QCoro::Task<QString> {
        const QString id = co_await store.getOrCreateDeviceId();
        co_return id;
    };
    context.platform = PlatformInfo::platform();
    context.appVersion = runningAppVersion();
    context.deviceDescription = [] { return deviceDescription(); };
    context.languageCode = [] { return AppText::current(); };
    auto consent = [this, alive = m_alive]() -> QCoro::Task<bool> {
        if (!*alive || !m_remoteAllowed)
            co_return false;
        const PrivacyPreferences privacy = co_await m_store.readPrivacyPreferences();
        co_return *alive &&m_remoteAllowed &&privacy.shareUsageData;
    };
    m_service = std::make_unique<AnalyticsService>(*m_queueStore, *m_transport, context, consent);
    m_observer = std::make_unique<AnalyticsLifecycleObserver>(*m_service);
}

AppTelemetry::~AppTelemetry()
{
    *m_alive = false;
    UncaughtErrors::setReporter({});
}

void AppTelemetry::start()
{
    runQuietly(_start());
}

QCoro::Task<void> AppTelemetry::_start()
{
    auto alive = m_alive;
    co_await m_service->initialize();
    if (!*alive)
        co_return;
    // A report that itself fails is only logged (the service never throws into here), and a report made
    // while one is being made is dropped, so an error report can never cause another.
    UncaughtErrors::setReporter([this, alive](const QString &message, bool fatal) {
        static bool reporting = false;
        if (!*alive || reporting)
            return;
        reporting = true;
        m_service->reportError(message, QString(), fatal);
        reporting = false;
    });
    m_observer->start();
}

void AppTelemetry::setRemoteAllowed(bool allowed)
{
    if (allowed == m_remoteAllowed)
        return;
    m_remoteAllowed = allowed;
    runQuietly(m_service->refreshConsent());
}

void AppTelemetry::privacyChanged()
{
    runQuietly(m_service->refreshConsent());
}
