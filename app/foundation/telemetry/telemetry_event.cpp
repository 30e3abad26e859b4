#include "foundation/telemetry/telemetry_event.h"

#include <QJsonArray>

namespace {

QString textOr(const QJsonValue &value, const QString &fallback)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble());
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return fallback;
}

} // namespace

QJsonObject TelemetryEvent::toJson() const
{
    QJsonObject json{{QStringLiteral("type"), type},
                     {QStringLiteral("name"), name},
                     {QStringLiteral("occurred_at"), occurredAt.toUTC().toString(Qt::ISODateWithMs)}};
    if (durationMs)
        json.insert(QStringLiteral("duration_ms"), double(*durationMs));
    if (success)
        json.insert(QStringLiteral("success"), *success);
    if (!attributes.isEmpty())
        json.insert(QStringLiteral("attributes"), attributes);
    return json;
}

TelemetryEvent TelemetryEvent::fromJson(const QJsonObject &json)
{
    TelemetryEvent event;
    event.type = textOr(json.value(QStringLiteral("type")), QStringLiteral("unknown"));
    event.name = textOr(json.value(QStringLiteral("name")), QStringLiteral("unknown"));
    const QDateTime at =
        QDateTime::fromString(json.value(QStringLiteral("occurred_at")).toString(), Qt::ISODateWithMs);
    event.occurredAt = at.isValid() ? at.toUTC() : QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    bool ok = false;
    const qint64 duration = textOr(json.value(QStringLiteral("duration_ms")), QString()).toLongLong(&ok);
    if (ok)
        event.durationMs = duration;
    const QJsonValue success = json.value(QStringLiteral("success"));
    if (success.isBool())
        event.success = success.toBool();
    const QJsonValue attributes = json.value(QStringLiteral("attributes"));
    if (attributes.isObject())
        event.attributes = attributes.toObject();
    return event;
}

QJsonObject TelemetryBatch::toJson() const
{
    QJsonArray list;
    for (const TelemetryEvent &event : events)
        list.append(event.toJson());
    return {{QStringLiteral("installation_id"), installationId},
            {QStringLiteral("platform"), platform},
            {QStringLiteral("app_version"), appVersion},
            {QStringLiteral("events"), list}};
}
