#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

// What went wrong with a request to the provisioning API, as a value; ApiErrorText chooses the words.
struct ApiError {
    enum class Kind {
        invalidResponse, // the answer was not a JSON object
        signInRefused,   // the sign-in was refused; serverMessage: the server's own words, if it gave any
        accountNotSaved, // the account was verified but could not be stored on this device
        reportNotSent,   // the problem report was not accepted
    };

    Kind kind = Kind::invalidResponse;
    std::optional<QString> serverMessage;

    bool operator==(const ApiError &) const = default;
};

// The provisioning API's one error: the failure as a value, and the HTTP status (0 when there was none).
class ApiException : public std::runtime_error {
public:
    ApiException(ApiError error, int statusCode);
    const ApiError &error() const { return m_error; }
    int statusCode() const { return m_statusCode; }

private:
    ApiError m_error;
    int m_statusCode;
};
