/*
 * Records telemetry events into a bounded in-memory queue, mirrors that queue to the secure store
 * and uploads it in batches, all gated by a consent check. initialize must run first: it sets
 * m_allowed, restores the stored queue and sets the installation id, and flush does nothing until
 * that id exists. track appends and saves, and starts a flush at the threshold; reportError builds
 * an error event and flushes at once. m_alive is a shared flag that every coroutine copies before
 * suspending. It is checked after each await, so a coroutine that resumes after destruction
 * returns without touching members. m_persisting and m_flushing keep at most one save loop and one
 * upload running at a time.
 */
#include "foundation/telemetry/analytics_service.h"

#include "foundation/log.h"
#include "foundation/telemetry/secure_telemetry_store.h"
#include "foundation/telemetry/telemetry_transport.h"

#include <QCryptographicHash>

namespace {

// Rethrowing is the only way to reach the message inside an exception_ptr. Anything that is not a
// std::exception is described as "unknown error".
QString describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

void logQuietly(const QString &what, std::exception_ptr error)
{
    logLine("vontari.telemetry", what + QStringLiteral(": ") + describe(error));
}

} // namespace

AnalyticsService::AnalyticsService(SecureTelemetryStore &store, TelemetryTransport &transport,
                                   Context context, Consent consent, TelemetryPrivacyGuard guard)
    : m_store(store), m_transport(transport), m_context(std::move(context)), m_consent(std::move(consent)),
      m_guard(std::move(guard))
{}

// Suspended coroutines keep their own copy of the flag, so clearing it here tells them on resume
// that the service is gone.
AnalyticsService::~AnalyticsService()
{
    *m_alive = false;
}

// Hex SHA-256 of prefix plus device id gives 64 characters. The same prefix and device always give
// the same id, and the raw device id is not part of the result.
QString AnalyticsService::installationIdOf(const QString &prefix, const QString &deviceId)
{
    return QString::fromLatin1(
        QCryptographicHash::hash((prefix + deviceId).toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString AnalyticsService::fingerprintOf(const QString &message)
{
    const QByteArray text = (QStringLiteral("application|") + message).toUtf8();
    // Keeps 24 of the 64 hex characters. Identical sanitized messages get identical fingerprints,
    // so repeats of one error can be grouped.
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex().left(24));
}

void AnalyticsService::_runQuietly(QCoro::Task<void> task)
{
    // An immediately invoked coroutine takes ownership of the task, so callers can start work
    // without awaiting it. Failures are logged instead of propagating.
    [](QCoro::Task<void> t) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (...) {
            logQuietly(QStringLiteral("background work failed"), std::current_exception());
        }
    }(std::move(task));
}

QCoro::Task<bool> AnalyticsService::_askConsent()
{
    // With no consent callback configured, everything is allowed.
    if (!m_consent)
        co_return true;
    try {
        const bool allowed = co_await m_consent();
        co_return allowed;
    } catch (...) {
        // Without an answer nothing is recorded or sent.
        logQuietly(QStringLiteral("the consent check failed"), std::current_exception());
        co_return false;
    }
}

QCoro::Task<void> AnalyticsService::initialize()
{
    // Copied before the first await so the check after resuming reads a flag that outlives the
    // service.
    auto alive = m_alive;
    const bool allowed = co_await _askConsent();
    if (!*alive)
        co_return;
    m_allowed = allowed;
    // A refusal also clears what was stored from an earlier allowed run.
    if (!m_allowed) {
        co_await _dropQueue();
        co_return;
    }
    QString deviceId;
    try {
        deviceId = co_await m_context.deviceId();
    } catch (...) {
        logQuietly(QStringLiteral("no device id"), std::current_exception());
        // Returning here leaves m_allowed true but no installation id. Events are still queued and
        // saved, but flush returns early until a later initialize succeeds.
        co_return;
    }
    const QList<TelemetryEvent> pending = co_await m_store.readPending();
    if (!*alive)
        co_return;
    m_installationId = installationIdOf(m_context.installationIdPrefix, deviceId);
    // Keeps at most kQueueLimit stored events, counted from the oldest.
    m_queue = pending.mid(0, kQueueLimit);
    // Recorded after the restore, so app_start lands behind the restored events.
    track(QStringLiteral("lifecycle"), QStringLiteral("app_start"));
}

void AnalyticsService::track(const QString &type, const QString &name, const QJsonObject &attributes,
                             std::optional<qint64> durationMs, std::optional<bool> success)
{
    if (!m_allowed)
        return;
    TelemetryEvent event;
    event.type = type;
    event.name = name;
    // Stored in UTC whatever zone the context clock reports.
    event.occurredAt = m_context.now().toUTC();
    event.durationMs = durationMs;
    event.success = success;
    // Attributes are passed through the privacy guard before they are queued or saved.
    event.attributes = m_guard.sanitizeAttributes(attributes);
    m_queue.append(event);
    // Overflow drops the oldest events first. With a full queue, each new event pushes the front
    // one out.
    while (m_queue.size() > kQueueLimit)
        m_queue.removeFirst();
    // Every event rewrites the whole queue in the store, in the background.
    _runQuietly(_persistQueue(false));
    // Reaching the threshold starts an upload. A flush already in progress makes this call return
    // at once.
    if (m_queue.size() >= kFlushThreshold)
        _runQuietly(flush());
}

QCoro::Task<void> AnalyticsService::_persistQueue(bool propagate)
{
    // A save is already running, so this call only asks it to loop once more with the newest
    // queue, and returns without error even when propagate is set. Three track calls during one
    // write cause exactly one extra write.
    if (m_persisting) {
        m_persistAgain = true;
        co_return;
    }
    auto alive = m_alive;
    m_persisting = true;
    std::exception_ptr failure;
    do {
        m_persistAgain = false;
        // The copy keeps changes made during the await out of this write; the loop picks them up
        // on its next pass.
        const QList<TelemetryEvent> snapshot = m_queue;
        try {
            co_await m_store.writePending(snapshot);
        } catch (...) {
            failure = std::current_exception();
        }
        // After destruction this returns at once, leaving the flags untouched.
        if (!*alive)
            co_return;
    } while (m_persistAgain && !failure);
    m_persisting = false;
    if (failure) {
        // The queue stays in memory; the next change writes it again.
        logQuietly(QStringLiteral("the queue could not be saved"), failure);
        // Only flush asks for the failure to be rethrown; background saves just log it.
        if (propagate)
            std::rethrow_exception(failure);
    }
}

QCoro::Task<void> AnalyticsService::flush()
{
    // Skips when an upload is running, the queue is empty or initialize has not produced an id.
    if (m_flushing || m_queue.isEmpty() || !m_installationId)
        co_return;
    auto alive = m_alive;
    m_flushing = true;
    // The settings may have changed since the events were recorded: nothing leaves without consent.
    const bool allowed = co_await _askConsent();
    if (!*alive)
        co_return;
    m_allowed = allowed;
    if (!allowed) {
        // Cleared before dropping, so a later flush can run once consent returns.
        m_flushing = false;
        co_await _dropQueue();
        co_return;
    }
    // The batch holds the oldest events, up to kBatchSize.
    const int count = std::min<int>(kBatchSize, m_queue.size());
    TelemetryBatch batch{*m_installationId, m_context.platform, m_context.appVersion, m_queue.mid(0, count)};
    bool sent = false;
    try {
        // On failure the events stay queued and are retried by the next flush.
        co_await m_transport.send(batch);
        sent = true;
    } catch (...) {
        logQuietly(QStringLiteral("upload failed"), std::current_exception());
    }
    if (!*alive)
        co_return;
    if (sent) {
        // Events dropped meanwhile (over the limit) were the oldest, which are the ones sent.
        const int remove = std::min<int>(count, m_queue.size());
        m_queue.remove(0, remove);
    }
    try {
        // propagate is true so a save failure reaches the caller of flush. The catch below clears
        // m_flushing first so later flushes are not blocked.
        co_await _persistQueue(true);
    } catch (...) {
        if (*alive)
            m_flushing = false;
        throw;
    }
    if (*alive)
        m_flushing = false;
}

void AnalyticsService::reportError(const QString &error, const QString &stackTrace, bool fatal)
{
    if (!m_allowed)
        return;
    // The guard gets length limits of 500 for the message and 4000 for the stack.
    const QString message = m_guard.sanitizeText(error, 500);
    const QString stack = m_guard.sanitizeText(stackTrace, 4000);
    const QJsonObject attributes{{QStringLiteral("fingerprint"), fingerprintOf(message)},
                                 {QStringLiteral("error"), message},
                                 {QStringLiteral("stack"), stack},
                                 {QStringLiteral("fatal"), fatal},
                                 {QStringLiteral("device"), m_context.deviceDescription()},
                                 {QStringLiteral("locale"), m_context.languageCode()}};
    // A fatal error becomes a "crash" event and any other an "error" event; both are marked
    // unsuccessful.
    track(fatal ? QStringLiteral("crash") : QStringLiteral("error"), QStringLiteral("application"),
          attributes, std::nullopt, false);
    // Errors are uploaded at once rather than waiting for the flush threshold.
    _runQuietly(flush());
}

QCoro::Task<void> AnalyticsService::refreshConsent()
{
    auto alive = m_alive;
    const bool allowed = co_await _askConsent();
    if (!*alive)
        co_return;
    const bool was = m_allowed;
    m_allowed = allowed;
    // initialize runs again only when consent was refused before and no id exists. If an id is
    // already set, allowing again simply resumes the existing queue.
    if (!allowed) {
        co_await _dropQueue();
    } else if (!was && !m_installationId) {
        // Allowed again after a start without consent: the id and any kept queue are read now.
        co_await initialize();
    }
}

QCoro::Task<void> AnalyticsService::_dropQueue()
{
    // The memory queue is emptied before the await, so nothing queued earlier can be uploaded
    // while the store is being cleared.
    m_queue.clear();
    try {
        co_await m_store.writePending({});
    } catch (...) {
        logQuietly(QStringLiteral("the queue could not be removed"), std::current_exception());
    }
}
