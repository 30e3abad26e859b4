#pragma once

#include "foundation/telemetry/telemetry_event.h"

#include <QCoroTask>

#include <stdexcept>

// An upload that did not succeed: "Telemetry HTTP <status>" for an answer outside 2xx (status then set),
// the network's own words otherwise (status 0).
class TelemetryHttpError : public std::runtime_error {
public:
    TelemetryHttpError(const QString &message, int status)
        : std::runtime_error(message.toStdString()), m_status(status)
    {}
    int status() const { return m_status; }

private:
    int m_status;
};

// Where batches go.
class TelemetryTransport {
public:
    virtual ~TelemetryTransport() = default;
    // Throws TelemetryHttpError when the batch was not accepted.
    virtual QCoro::Task<void> send(TelemetryBatch batch) = 0;
};
