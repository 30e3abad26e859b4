#pragma once

#include "foundation/telemetry/telemetry_event.h"

#include <QCoroTask>
#include <QList>

class SecureStore;

// The telemetry queue in the secure store ("vontari_mail_telemetry_queue_v1", a JSON array of events) so
// that it survives restarts. An empty queue deletes the key.
class SecureTelemetryStore {
public:
    explicit SecureTelemetryStore(SecureStore &store);
    virtual ~SecureTelemetryStore() = default;

    // Absent, blank or not an array: empty. A value that cannot be read is deleted (and reads as empty);
    // a failing store reads as empty too.
    virtual QCoro::Task<QList<TelemetryEvent>> readPending();
    // Propagates the store's errors.
    virtual QCoro::Task<void> writePending(QList<TelemetryEvent> events);

private:
    SecureStore &m_store;
};
