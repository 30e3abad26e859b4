#pragma once

#include "foundation/telemetry/telemetry_event.h"
#include "foundation/telemetry/telemetry_privacy_guard.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class SecureTelemetryStore;
class TelemetryTransport;

// Usage and error events: a bounded queue (500, oldest dropped first) kept in the secure store, uploaded
// in batches of 50 once 20 are waiting (and on every heartbeat, resume and end of a foreground period).
// Only a successful upload removes events. Events carry an installation id derived from the device id,
// never an account.
//
// Consent: nothing is recorded, kept or sent while the consent check says no (the provider's
// "analytics_enabled" or the user's "share usage data"); it is asked at initialize, before every upload
// and whenever refreshConsent is called, and a "no" drops what was queued, in memory and in the store.
//
// Failures of the store or the network are logged here and never reach the top-level error handler, so
// an error report can never cause another.
class AnalyticsService {
public:
    static constexpr int kQueueLimit = 500;
    static constexpr int kFlushThreshold = 20;
    static constexpr int kBatchSize = 50;

    struct Context {
        QString installationIdPrefix;
        std::function<QCoro::Task<QString>()> deviceId;
        QString platform;
        QString appVersion;
        std::function<QString()> deviceDescription = [] { return QString(); };
        std::function<QString()> languageCode = [] { return QStringLiteral("en"); };
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    };
    using Consent = std::function<QCoro::Task<bool>()>;

    AnalyticsService(SecureTelemetryStore &store, TelemetryTransport &transport, Context context,
                     Consent consent = {}, TelemetryPrivacyGuard guard = TelemetryPrivacyGuard());
    ~AnalyticsService();
    AnalyticsService(const AnalyticsService &) = delete;
    AnalyticsService &operator=(const AnalyticsService &) = delete;

    QCoro::Task<void> initialize();
    void track(const QString &type, const QString &name, const QJsonObject &attributes = {},
               std::optional<qint64> durationMs = {}, std::optional<bool> success = {});
    QCoro::Task<void> flush();
    void reportError(const QString &error, const QString &stackTrace, bool fatal);
    // Asks the consent check again (a setting changed); a "no" drops the queue.
    QCoro::Task<void> refreshConsent();

    const QList<TelemetryEvent> &queue() const { return m_queue; }
    std::optional<QString> installationId() const { return m_installationId; }
    bool allowed() const { return m_allowed; }
    bool flushing() const { return m_flushing; }

    // The lower-case hexadecimal SHA-256 of the prefix followed by the device id.
    static QString installationIdOf(const QString &prefix, const QString &deviceId);
    // The first 24 hexadecimal characters of SHA-256("application|" + message).
    static QString fingerprintOf(const QString &message);

private:
    QCoro::Task<void> _persistQueue(bool propagate);
    QCoro::Task<bool> _askConsent();
    QCoro::Task<void> _dropQueue();
    static void _runQuietly(QCoro::Task<void> task);

    SecureTelemetryStore &m_store;
    TelemetryTransport &m_transport;
    Context m_context;
    Consent m_consent;
    TelemetryPrivacyGuard m_guard;

    QList<TelemetryEvent> m_queue;
    std::optional<QString> m_installationId;
    bool m_allowed = false;
    bool m_flushing = false;
    bool m_persisting = false;
    bool m_persistAgain = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
