/*
 * Builds the what() text from the error kind, the HTTP status and any server message. The
 * structured error and the status are kept for callers.
 */
#include "foundation/api_exception.h"

namespace {

// A technical description for logs and what().
std::string describe(const ApiError &error, int statusCode)
{
    const char *kind = "invalid response";
    switch (error.kind) {
    case ApiError::Kind::invalidResponse:
        break;
    case ApiError::Kind::signInRefused:
        kind = "sign-in refused";
        break;
    case ApiError::Kind::accountNotSaved:
        kind = "account not saved";
        break;
    case ApiError::Kind::reportNotSent:
        kind = "report not sent";
        break;
    }
    // Example: signInRefused with status 401 and message "Bad password" gives "sign-in refused
    // (HTTP 401): Bad password".
    std::string text = std::string(kind) + " (HTTP " + std::to_string(statusCode) + ")";
    if (error.serverMessage)
        text += ": " + error.serverMessage->toStdString();
    return text;
}

} // namespace

ApiException::ApiException(ApiError error, int statusCode)
    : std::runtime_error(describe(error, statusCode)), m_error(std::move(error)), m_statusCode(statusCode)
{}
