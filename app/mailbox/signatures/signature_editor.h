#pragma once

#include "mailbox/signatures/signature_sync_error.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

class SessionStore;
class SignatureSync;

// The two fields of the signature editor.
struct SignatureDraft {
    QString text;
    QString html;
    bool operator==(const SignatureDraft &) const = default;
};

// What a save did: the values stored, and why they were not stored or not synced when that happened.
struct SignatureSaveResult {
    SignatureDraft stored;
    bool storedLocally = false;
    std::optional<SignatureSyncError> error;
};

// The signature editor's logic, without its screen: reads an account's signature into the two fields and
// saves them. The HTML field is cleaned (cleanSignatureHtml); an empty text field with HTML gets the HTML's
// text form. While the signature sync is configured a save goes through it (stored here, then sent);
// otherwise the values and the time of the change are stored on this device only.
class SignatureEditor {
public:
    using Clock = std::function<QDateTime()>;

    // sync may be null (no provider). clock gives the current time; empty means the system's UTC time.
    SignatureEditor(SessionStore &store, SignatureSync *sync, Clock clock = {});

    QCoro::Task<SignatureDraft> load(QString address);
    // The values a save stores for these fields.
    static SignatureDraft prepare(const QString &textField, const QString &htmlField);
    QCoro::Task<SignatureSaveResult> save(QString address, QString textField, QString htmlField);

private:
    SessionStore &m_store;
    SignatureSync *m_sync;
    Clock m_clock;
};
