#pragma once

#include "foundation/async_mutex.h"
#include "foundation/http_exchange.h"
#include "mailbox/signatures/signature_sync_error.h"

#include <QCoroTask>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class ApiClient;
class SessionStore;

// What one pull did: whether the stored signature changed, whether the local one was sent to the server
// instead, and why the exchange failed when it did.
struct SignaturePullOutcome {
    bool changed = false;
    bool pushed = false;
    std::optional<SignatureSyncError> error;
};

// Keeps every account's signature in step with the provider, so that the same signature follows the user
// to every device: the later change wins. Signatures are kept in the session store; this class moves them
// to and from "/api/account/signature.php" with the account's API token, signing in once more with the
// stored mail password when the server answers 401. Exchanges of one account run one after another, so a
// pull never overwrites a save made while it was waiting for the server. No failure escapes: each ends in
// a SignatureSyncError value (and a log line) and leaves the local signature as it was.
// One instance per process; lives on the UI thread.
class SignatureSync {
public:
    struct Options {
        int timeoutMs = 15000; // per request
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    };

    SignatureSync(ApiClient &api, SessionStore &store, Options options);
    SignatureSync(ApiClient &api, SessionStore &store) : SignatureSync(api, store, Options()) {}
    ~SignatureSync();
    SignatureSync(const SignatureSync &) = delete;
    SignatureSync &operator=(const SignatureSync &) = delete;

    // Synchronisation counts as configured from the first call on (the mailbox does it when it starts);
    // before that the editor keeps signatures on this device only.
    void configure() { m_configured = true; }
    bool isConfigured() const { return m_configured; }

    // True when the stored signature of that account changed.
    QCoro::Task<bool> pull(QString address);
    QCoro::Task<SignaturePullOutcome> pullOutcome(QString address);
    // Pulls every stored account, one after another; true when any signature changed.
    QCoro::Task<bool> pullAll();
    // Sends the values; on success the server's change time becomes the local one. Nothing local changes
    // otherwise.
    QCoro::Task<std::optional<SignatureSyncError>> push(QString address, QString text, QString html);
    // Stores the values with the current time as their change time, then pushes them. The HTML is cleaned
    // (cleanSignatureHtml) first.
    QCoro::Task<std::optional<SignatureSyncError>> save(QString address, QString text, QString html);

    QString endpoint() const;

private:
    struct Answer {
        HttpResponse response;
        std::optional<SignatureSyncError> error;
    };
    AsyncMutex &_lockFor(const QString &address);
    QCoro::Task<Answer> _send(QString address, QByteArray verb, QByteArray body);
    QCoro::Task<HttpResponse> _request(QByteArray verb, QString token, QByteArray body);
    QCoro::Task<std::optional<QString>> _freshToken(QString address, QString mailPassword);
    QCoro::Task<SignaturePullOutcome> _pullLocked(QString address);
    QCoro::Task<std::optional<SignatureSyncError>> _pushLocked(QString address, QString text, QString html);
    static void _log(const QString &what, const SignatureSyncError &error);

    ApiClient &m_api;
    SessionStore &m_store;
    Options m_options;
    QNetworkAccessManager m_network;
    HttpExchange m_http;
    bool m_configured = false;
    std::map<QString, std::unique_ptr<AsyncMutex>> m_locks;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
