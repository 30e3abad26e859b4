#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One usage or error event. Attributes are already sanitised (TelemetryPrivacyGuard) when an event is
// built by AnalyticsService; JSON keys "type", "name", "occurred_at", "duration_ms", "success",
// "attributes" (the last three left out when absent or empty).
struct TelemetryEvent {
    QString type; // "lifecycle", "health", "performance", "error", "crash"
    QString name;
    QDateTime occurredAt; // UTC
    std::optional<qint64> durationMs;
    std::optional<bool> success;
    QJsonObject attributes;

    QJsonObject toJson() const;
    // Lenient: missing texts read "unknown", an unreadable time the epoch, wrong types are left out.
    static TelemetryEvent fromJson(const QJsonObject &json);
    bool operator==(const TelemetryEvent &) const = default;
};

// The body of one upload.
struct TelemetryBatch {
    QString installationId;
    QString platform;
    QString appVersion;
    QList<TelemetryEvent> events; // oldest first

    QJsonObject toJson() const;
};
