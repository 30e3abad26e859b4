#include "foundation/telemetry/secure_telemetry_store.h"

#include "foundation/log.h"
#include "foundation/secure_store.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
const QString kQueueKey = QStringLiteral("vontari_mail_telemetry_queue_v1");
}

SecureTelemetryStore::SecureTelemetryStore(SecureStore &store) : m_store(store) {}

QCoro::Task<QList<TelemetryEvent>> SecureTelemetryStore::readPending()
{
    std::optional<QString> text;
    try {
        text = co_await m_store.read(kQueueKey);
    } catch (const SecureStoreError &error) {
        logLine("vontari.telemetry", QStringLiteral("the queue could not be read: ") + error.message());
        co_return QList<TelemetryEvent>();
    }
    if (!text || text->trimmed().isEmpty())
        co_return QList<TelemetryEvent>();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        // A queue that cannot be read is dropped rather than sent or kept.
        try {
            co_await m_store.remove(kQueueKey);
        } catch (const SecureStoreError &) {
        }
        co_return QList<TelemetryEvent>();
    }
    QList<TelemetryEvent> events;
    if (!document.isArray())
        co_return events;
    for (const QJsonValue &value : document.array()) {
        if (value.isObject())
            events.append(TelemetryEvent::fromJson(value.toObject()));
    }
    co_return events;
}

QCoro::Task<void> SecureTelemetryStore::writePending(QList<TelemetryEvent> events)
{
    if (events.isEmpty()) {
        co_await m_store.remove(kQueueKey);
        co_return;
    }
    QJsonArray list;
    for (const TelemetryEvent &event : events)
        list.append(event.toJson());
    co_await m_store.write(kQueueKey, QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
}
