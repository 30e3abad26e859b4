#pragma once

#include <QString>

#include <stdexcept>

// A request to the provisioning API that got no HTTP answer: no connection, TLS failure or time-out.
class ApiNetworkError : public std::runtime_error {
public:
    explicit ApiNetworkError(const QString &message) : std::runtime_error(message.toStdString()) {}
};
