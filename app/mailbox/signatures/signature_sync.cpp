/*
 * Keeps each account's signature in step with the provider's signature endpoint. Each pull, push
 * and save first takes the address's AsyncMutex, then runs a _Locked body. Those bodies reach the
 * server only through _send, which finds the account's token and sends with _request. On a 401,
 * _send signs in again once through _freshToken and repeats the request. The side that wins is
 * chosen by comparing the stored updated-at stamp with the server's updated_at. Every coroutine
 * keeps a copy of m_alive and stops touching members once it reads false after an await.
 */
#include "mailbox/signatures/signature_sync.h"

#include "foundation/account/stored_account.h"
#include "foundation/api_client.h"
#include "foundation/api_exception.h"
#include "foundation/api_network_error.h"
#include "foundation/app_version.h"
#include "foundation/log.h"
#include "foundation/secure_store.h"
#include "foundation/session_store.h"
#include "foundation/storage/iso_date_time.h"
#include "foundation/storage/json_text.h"
#include "mailbox/signatures/signature_html.h"

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

namespace {

using Kind = SignatureSyncError::Kind;

// Status 0 is used where no HTTP status applies: notSignedIn, noAnswer and notStored.
SignatureSyncError failure(Kind kind, int status = 0, QString detail = QString())
{
    return SignatureSyncError{kind, status, std::move(detail)};
}

// Matches by identity, so an address in another form still finds its account; the first match is
// returned.
std::optional<StoredAccount> accountFor(const QList<StoredAccount> &accounts, const QString &address)
{
    const QString identity = StoredAccount::identityOf(address);
    for (const StoredAccount &account : accounts) {
        if (account.identity() == identity)
            return account;
    }
    return std::nullopt;
}

// The "data" object of a 200 answer; none for anything else.
std::optional<Json> dataOf(const HttpResponse &response)
{
    // With no callback and exceptions turned off, malformed bytes give a discarded value instead
    // of a throw.
    const Json body = Json::parse(response.body.constData(), response.body.constData() + response.body.size(),
                                  nullptr, false);
    if (body.is_discarded() || !body.is_object())
        return std::nullopt;
    const auto data = body.find("data");
    if (data == body.end() || !data->is_object())
        return std::nullopt;
    return *data;
}

// A member's text: "" when absent or null, other JSON values by their text form.
QString textOf(const Json &data, const char *key)
{
    return JsonText::member(data, key).value_or(QString());
}

std::optional<QDateTime> timeOf(const Json &data)
{
    const std::optional<QString> text = JsonText::member(data, "updated_at");
    // An absent updated_at gives none; a present one gives whatever IsoDateTime::parse returns for
    // it.
    return text ? IsoDateTime::parse(*text) : std::nullopt;
}

} // namespace

// The HTTP exchange gets the API client's extra CA certificates, so these requests trust the same
// added roots as the API.
SignatureSync::SignatureSync(ApiClient &api, SessionStore &store, Options options)
    : m_api(api), m_store(store), m_options(std::move(options)), m_http(m_network, api.config().extraCaCerts)
{}

// Coroutines still suspended hold their own copy of this flag and see it false when they resume.
SignatureSync::~SignatureSync()
{
    *m_alive = false;
}

QString SignatureSync::endpoint() const
{
    return m_api.baseUrl() + QStringLiteral("/api/account/signature.php");
}

AsyncMutex &SignatureSync::_lockFor(const QString &address)
{
    // The map key is the identity, so two forms of one address share one lock; a lock is created
    // on first use.
    std::unique_ptr<AsyncMutex> &lock = m_locks[StoredAccount::identityOf(address)];
    if (!lock)
        lock = std::make_unique<AsyncMutex>();
    return *lock;
}

void SignatureSync::_log(const QString &what, const SignatureSyncError &error)
{
    logLine("vontari.signatures", what + QStringLiteral(": ") + error.describe());
}

QCoro::Task<HttpResponse> SignatureSync::_request(QByteArray verb, QString token, QByteArray body)
{
    // Every request carries the bearer token and the app's key and version.
    const HttpExchange::Headers headers{
        {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")},
        {QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")},
        {QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + token.toUtf8()},
        {QByteArrayLiteral("X-App-Key"), m_api.config().appKey.toUtf8()},
        {QByteArrayLiteral("X-App-Version"), runningAppVersion().toUtf8()}};
    const QUrl url(endpoint());
    // Any verb other than "POST" is sent as a GET, and the body is then not sent.
    if (verb == "POST")
        co_return co_await m_http.post(url, headers, body, m_options.timeoutMs);
    co_return co_await m_http.get(url, headers, m_options.timeoutMs);
}

// Signs in again with the stored mail password; the fresh token, or none. Signing in makes an account
// the active one: the account that was active stays so.
QCoro::Task<std::optional<QString>> SignatureSync::_freshToken(QString address, QString mailPassword)
{
    auto alive = m_alive;
    // Read before signing in, because the sign-in changes which account is active.
    const std::optional<QString> active = co_await m_store.readActiveEmail();
    try {
        co_await m_api.login(address, mailPassword);
    } catch (const std::exception &error) {
        logLine("vontari.signatures",
                QStringLiteral("signing in again failed: ") + QString::fromUtf8(error.what()));
        co_return std::nullopt;
    }
    if (!*alive)
        co_return std::nullopt;
    // Restored only when another account was active; with none active, the re-signed account stays
    // active.
    if (active && StoredAccount::identityOf(*active) != StoredAccount::identityOf(address)) {
        const QString previous = *active;
        co_await m_store.setActiveEmail(previous);
    }
    // The token is read back from the stored accounts after the sign-in, not taken from login().
    const QList<StoredAccount> accounts = co_await m_store.readAccounts();
    const std::optional<StoredAccount> account = accountFor(accounts, address);
    if (!account || account->accessToken.isEmpty())
        co_return std::nullopt;
    const QString token = account->accessToken;
    co_return token;
}

QCoro::Task<SignatureSync::Answer> SignatureSync::_send(QString address, QByteArray verb, QByteArray body)
{
    auto alive = m_alive;
    Answer answer;
    try {
        // A SecureStoreError while reading the accounts is reported as notSignedIn by the catch
        // below.
        const QList<StoredAccount> accounts = co_await m_store.readAccounts();
        const std::optional<StoredAccount> account = accountFor(accounts, address);
        if (!account || account->accessToken.isEmpty()) {
            answer.error = failure(Kind::notSignedIn);
            co_return answer;
        }
        answer.response = co_await _request(verb, account->accessToken, body);
        // After destruction the answer goes back as it stands: response filled in, no error set.
        if (!*alive)
            co_return answer;
        // There is only one retry: 401, sign in again, then a second 401 ends in sessionExpired.
        // An account without a stored mail password gets no retry at all.
        if (answer.response.status == 401) {
            if (account->mailPassword.isEmpty()) {
                answer.error = failure(Kind::sessionExpired, 401, QStringLiteral("no stored mail password"));
                co_return answer;
            }
            const std::optional<QString> token = co_await _freshToken(address, account->mailPassword);
            if (!*alive)
                co_return answer;
            if (!token) {
                answer.error = failure(Kind::sessionExpired, 401, QStringLiteral("signing in again failed"));
                co_return answer;
            }
            answer.response = co_await _request(verb, *token, body);
            if (answer.response.status == 401) {
                answer.error =
                    failure(Kind::sessionExpired, 401, QStringLiteral("refused after signing in again"));
                co_return answer;
            }
        }
        // Any other status on the last attempt, such as 500, becomes refused with that status;
        // only 200 passes without an error.
        if (answer.response.status != 200)
            answer.error = failure(Kind::refused, answer.response.status);
    } catch (const ApiNetworkError &error) {
        answer.error = failure(Kind::noAnswer, 0, QString::fromUtf8(error.what()));
    } catch (const SecureStoreError &error) {
        answer.error = failure(Kind::notSignedIn, 0, QString::fromUtf8(error.what()));
    }
    co_return answer;
}

QCoro::Task<bool> SignatureSync::pull(QString address)
{
    // The outcome's error is dropped here; pullOutcome has already logged it.
    const SignaturePullOutcome outcome = co_await pullOutcome(address);
    co_return outcome.changed;
}

QCoro::Task<SignaturePullOutcome> SignatureSync::pullOutcome(QString address)
{
    auto alive = m_alive;
    // The guard is held for the whole pull, including a push it starts, so a save or push of the
    // same address waits.
    AsyncMutex::Guard guard = co_await _lockFor(address).lock();
    // After destruction an empty outcome comes back: not changed, not pushed, no error.
    if (!*alive)
        co_return SignaturePullOutcome{};
    SignaturePullOutcome outcome = co_await _pullLocked(address);
    if (outcome.error)
        _log(QStringLiteral("pull failed"), *outcome.error);
    co_return outcome;
}

QCoro::Task<SignaturePullOutcome> SignatureSync::_pullLocked(QString address)
{
    auto alive = m_alive;
    SignaturePullOutcome outcome;
    const QByteArray get("GET");
    const Answer answer = co_await _send(address, get, QByteArray());
    if (!*alive)
        co_return outcome;
    if (answer.error) {
        outcome.error = answer.error;
        co_return outcome;
    }
    const std::optional<Json> data = dataOf(answer.response);
    // A 200 without a "data" object is reported as invalidAnswer.
    if (!data) {
        outcome.error = failure(Kind::invalidAnswer, answer.response.status);
        co_return outcome;
    }
    try {
        const std::optional<QDateTime> remoteTime = timeOf(*data);
        const QString localText = co_await m_store.readSignature(address);
        const QString localHtml = co_await m_store.readSignatureHtml(address);
        const std::optional<QDateTime> localTime = co_await m_store.readSignatureUpdatedAt(address);
        if (!*alive)
            co_return outcome;
        // The later change wins; equal times leave the local values alone. A server without a time has
        // never had a signature from any device: this one's goes there.
        const bool localIsNewer = remoteTime ? (localTime && *localTime > *remoteTime)
                                             : (!localText.isEmpty() || !localHtml.isEmpty());
        // For example, a local stamp of 10:05 against a server time of 10:00 gives a push. With no
        // server time and an empty local signature there is no push, and the check below then
        // returns without a change.
        if (localIsNewer) {
            outcome.pushed = true;
            outcome.error = co_await _pushLocked(address, localText, localHtml);
            co_return outcome;
        }
        // Returns when the server has no time or its time is not later than the local one; with a
        // server time but no local stamp, the server's values are taken.
        if (!remoteTime || (localTime && !(*remoteTime > *localTime)))
            co_return outcome;
        // What the server holds came from elsewhere: its HTML is cleaned like pasted HTML.
        const QString text = textOf(*data, "text").trimmed();
        const QString html = cleanSignatureHtml(textOf(*data, "html"));
        co_await m_store.saveSignature(address, text);
        co_await m_store.saveSignatureHtml(address, html);
        co_await m_store.saveSignatureUpdatedAt(address, *remoteTime);
        // changed compares with the values read before, so a newer stamp with the same text and
        // HTML is saved but reports no change.
        outcome.changed = text != localText || html != localHtml;
    } catch (const SecureStoreError &error) {
        outcome.error = failure(Kind::notStored, 0, QString::fromUtf8(error.what()));
    }
    co_return outcome;
}

QCoro::Task<bool> SignatureSync::pullAll()
{
    auto alive = m_alive;
    QList<StoredAccount> accounts;
    try {
        // Any exception from reading the accounts ends the pass with false.
        accounts = co_await m_store.readAccounts();
    } catch (const std::exception &error) {
        logLine("vontari.signatures",
                QStringLiteral("accounts could not be read: ") + QString::fromUtf8(error.what()));
        co_return false;
    }
    bool changed = false;
    // The accounts are pulled one after another, each under its own lock. Per-account errors are
    // only logged, and the result is true when any pull changed something.
    for (const StoredAccount &account : accounts) {
        // Checked before each account, so a destroyed sync starts no further pull.
        if (!*alive)
            co_return changed;
        const QString address = account.email;
        const bool pulled = co_await pull(address);
        changed = changed || pulled;
    }
    co_return changed;
}

QCoro::Task<std::optional<SignatureSyncError>> SignatureSync::push(QString address, QString text,
                                                                   QString html)
{
    auto alive = m_alive;
    AsyncMutex::Guard guard = co_await _lockFor(address).lock();
    if (!*alive)
        co_return std::nullopt;
    std::optional<SignatureSyncError> error = co_await _pushLocked(address, text, html);
    co_return error;
}

QCoro::Task<std::optional<SignatureSyncError>> SignatureSync::_pushLocked(QString address, QString text,
                                                                          QString html)
{
    auto alive = m_alive;
    Json request = Json::object();
    request["text"] = JsonText::toUtf8(text);
    request["html"] = JsonText::toUtf8(html);
    const QByteArray post("POST");
    const Answer answer = co_await _send(address, post, QByteArray::fromStdString(request.dump()));
    if (!*alive)
        co_return std::nullopt;
    std::optional<SignatureSyncError> error = answer.error;
    // Only the server's record confirms the change; any other 200 leaves the local stamp as it was, so that
    // a later pull sends the values again.
    const std::optional<Json> data = error ? std::nullopt : dataOf(answer.response);
    if (!error && !data)
        error = failure(Kind::invalidAnswer, answer.response.status);
    if (!error) {
        const std::optional<QDateTime> serverTime = timeOf(*data);
        // Without a server time, the options' now() stamps the push.
        const QDateTime time = serverTime.value_or(m_options.now());
        try {
            // A store error here is reported as notStored even though the server has already
            // answered with its record.
            co_await m_store.saveSignatureUpdatedAt(address, time);
        } catch (const SecureStoreError &storeError) {
            error = failure(Kind::notStored, 0, QString::fromUtf8(storeError.what()));
        }
    }
    // Failures are logged here, so push and save callers receive an error that is already in the
    // log.
    if (error)
        _log(QStringLiteral("push failed"), *error);
    co_return error;
}

QCoro::Task<std::optional<SignatureSyncError>> SignatureSync::save(QString address, QString text,
                                                                   QString html)
{
    auto alive = m_alive;
    // The lock spans the local write and the push, so a pull of the same address cannot run
    // between them and replace the new values.
    AsyncMutex::Guard guard = co_await _lockFor(address).lock();
    if (!*alive)
        co_return std::nullopt;
    const QString cleanText = text.trimmed();
    const QString cleanHtml = cleanSignatureHtml(html);
    // The stamp is taken once, before the writes; a successful push replaces it with the server's
    // time when the answer carries one.
    const QDateTime now = m_options.now().toUTC();
    try {
        co_await m_store.saveSignature(address, cleanText);
        co_await m_store.saveSignatureHtml(address, cleanHtml);
        co_await m_store.saveSignatureUpdatedAt(address, now);
    } catch (const SecureStoreError &error) {
        std::optional<SignatureSyncError> failed =
            failure(Kind::notStored, 0, QString::fromUtf8(error.what()));
        _log(QStringLiteral("save failed"), *failed);
        co_return failed;
    }
    // If the object went during the writes, the values stay stored and no push is sent.
    if (!*alive)
        co_return std::nullopt;
    // A push error is returned, but the values written above stay stored with the new stamp; when
    // the server's time is older, a later pull pushes them again.
    std::optional<SignatureSyncError> error = co_await _pushLocked(address, cleanText, cleanHtml);
    co_return error;
}
