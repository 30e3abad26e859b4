#pragma once

#include <QString>

// Why an exchange of a signature with the provider did not happen, as a value; SignatureSyncErrorText has
// the user's words. The locally stored signature is never touched by a failed exchange.
struct SignatureSyncError {
    enum class Kind {
        notSignedIn,    // no stored account for the address, or one without an API session
        noAnswer,       // no HTTP answer: no connection, a certificate refused, or the time limit passed
        sessionExpired, // 401, and signing in again was not possible or did not help
        refused,        // an answer with another status than 200 (`status`)
        invalidAnswer,  // 200 without a JSON object whose "data" member is an object
        notStored,      // the secure store did not take the values
    };

    Kind kind = Kind::noAnswer;
    int status = 0; // the HTTP status, when there was an answer
    QString detail; // technical, for the log (never a token)

    // One line for the log.
    QString describe() const;
    bool operator==(const SignatureSyncError &other) const
    {
        return kind == other.kind && status == other.status;
    }
};

class SignatureSyncErrorText {
public:
    // What the user is told about an exchange that failed, in the current language.
    static QString of(const SignatureSyncError &error);
};
