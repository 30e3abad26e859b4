/*
 * Persists accounts, the active account and the device id in the secure store, keeping a
 * secret-free copy in an AccountMirror and a process-wide memory of the last good account list.
 * Account reads try the current list key, then the older one, then a per-account legacy layout; a
 * nonempty result refreshes the memory and merges into the mirror. Account writes store one text
 * under both list keys, read it back to check every identity survived, and only then update memory
 * and mirror. The lock serialises the read-modify-write of the list in readAccounts, saveAccount,
 * removeAccount and readAccountsNeedingReauth.
 */
#include "foundation/session_store.h"

#include "foundation/account/account_list_codec.h"
#include "foundation/localization.h"
#include "foundation/secure_store.h"
#include "foundation/storage/account_mirror.h"
#include "foundation/storage/json_text.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSet>

namespace {

// Current list key; each write also stores the same text under kAccountsV3, which reading falls
// back to.
const QString kAccountsV5 = QStringLiteral("mail_accounts_v5_atomic");
const QString kAccountsV3 = QStringLiteral("mail_accounts_v3");
// Legacy layout: a JSON array of emails under the index key, each account under the prefix plus
// its legacy id. It is only read here, never written.
const QString kAccountsV4Index = QStringLiteral("mail_accounts_v4_index");
const QString kAccountV4Prefix = QStringLiteral("mail_account_v4_");
const QString kActiveEmail = QStringLiteral("active_email_v3");
const QString kDeviceId = QStringLiteral("device_id");

// The last account list read or written successfully, shared by every store in the process.
std::optional<QList<StoredAccount>> &rememberedAccounts()
{
    // A function-local static, so every SessionStore in the process shares one memory; an empty
    // optional means nothing has been read or written yet.
    static std::optional<QList<StoredAccount>> memory;
    return memory;
}

void log(const QString &message)
{
    AccountMirror::storageLog(message);
}

QString newDeviceId()
{
    // 24 bytes from the system generator give a 48-character hex id.
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes.toHex());
}

} // namespace

SessionStore::SessionStore(SecureStore &store, AccountMirror &mirror) : m_store(store), m_mirror(mirror) {}

void SessionStore::forgetRememberedAccounts()
{
    rememberedAccounts().reset();
}

QCoro::Task<std::optional<QString>> SessionStore::_readOrNone(QString key)
{
    // Only SecureStoreError becomes none; other exceptions still propagate.
    try {
        co_return co_await m_store.read(key);
    } catch (const SecureStoreError &) {
        co_return std::nullopt;
    }
}

QCoro::Task<void> SessionStore::_writeOrRemove(QString key, QString value)
{
    // An empty value deletes the key instead of storing an empty text.
    if (value.isEmpty()) {
        co_await m_store.remove(key);
    } else {
        co_await m_store.write(key, value);
    }
}

// ---- reading the account list

QCoro::Task<QList<StoredAccount>> SessionStore::_readLegacyAccounts()
{
    // A read error here is not caught; it reaches _readAccountsFromStorage, which answers an empty
    // list.
    const std::optional<QString> indexText = co_await m_store.read(kAccountsV4Index);
    const auto index = indexText ? JsonText::parse(*indexText) : std::nullopt;
    if (!index || !index->is_array()) {
        co_return {};
    }
    QList<StoredAccount> accounts;
    for (const auto &entry : *index) {
        const QString email = JsonText::text(entry).value_or(QString()).trimmed();
        if (email.isEmpty()) {
            continue;
        }
        // Each account is read in its own try, so one broken entry drops only that entry.
        try {
            const auto text =
                co_await m_store.read(kAccountV4Prefix + AccountListCodec::legacyAccountId(email));
            const auto json = text ? JsonText::parse(*text) : std::nullopt;
            if (!json || !json->is_object()) {
                continue;
            }
            const StoredAccount account = StoredAccount::fromJson(*json);
            // Entries without mailbox credentials are skipped, the same rule writes apply.
            if (account.hasMailboxCredentials()) {
                accounts.append(account);
            }
        } catch (const std::exception &) {
            continue;
        }
    }
    // Several index entries for one account collapse into one.
    co_return AccountListCodec::collapseDuplicates(accounts);
}

QCoro::Task<QList<StoredAccount>> SessionStore::_readAccountsFromStorage()
{
    try {
        // The fallback runs both on a read error and on an empty decode, so an unreadable v5 text
        // still lets v3 answer.
        const auto v5 = co_await m_store.read(kAccountsV5);
        const QList<StoredAccount> accounts = AccountListCodec::decode(v5.value_or(QString()));
        if (!accounts.isEmpty()) {
            co_return accounts;
        }
    } catch (const SecureStoreError &e) {
        log(QStringLiteral("account-storage v5 read failed: ") + e.message());
    }
    try {
        const auto v3 = co_await m_store.read(kAccountsV3);
        const QList<StoredAccount> accounts = AccountListCodec::decode(v3.value_or(QString()));
        if (!accounts.isEmpty()) {
            co_return accounts;
        }
        co_return co_await _readLegacyAccounts();
    } catch (const std::exception &) {
        co_return {};
    }
}

QCoro::Task<QList<StoredAccount>> SessionStore::_readAccountsUnlocked()
{
    QList<StoredAccount> accounts = co_await _readAccountsFromStorage();
    log(QStringLiteral("account-storage read count=") + QString::number(accounts.size()));
    auto &memory = rememberedAccounts();
    // An empty durable read while memory holds accounts answers the memory and leaves memory and
    // mirror untouched; any other result replaces the memory.
    if (accounts.isEmpty() && memory && !memory->isEmpty()) {
        log(QStringLiteral("account-storage WARNING durable read empty but memory has ") +
            QString::number(memory->size()) + QStringLiteral(" accounts"));
        co_return QList<StoredAccount>(*memory); // a copy: the memory must stay
    }
    memory = accounts;
    if (!accounts.isEmpty()) {
        const QStringList noneRemoved;
        // The mirror is merged only with a nonempty list and nothing removed, so reading never
        // drops mirror entries.
        co_await _syncMirror(accounts, noneRemoved);
    }
    co_return accounts;
}

QCoro::Task<QList<StoredAccount>> SessionStore::readAccounts()
{
    const auto guard = co_await m_lock.lock();
    co_return co_await _readAccountsUnlocked();
}

// ---- writing the account list

QCoro::Task<void> SessionStore::_writeAccountsUnlocked(const QList<StoredAccount> &accounts,
                                                       const QStringList &removedEmails)
{
    // Accounts without credentials are not written, and verification counts only the kept ones.
    const QList<StoredAccount> kept = AccountListCodec::keepWithCredentials(accounts);
    const QString text = AccountListCodec::encode(kept);
    log(QStringLiteral("account-storage write requested count=") + QString::number(kept.size()));

    bool verified = false;
    try {
        // v5 is written before v3; any store error from here to the read-back counts as
        // unverified.
        co_await m_store.write(kAccountsV5, text);
        co_await m_store.write(kAccountsV3, text);
        const auto readBack = co_await m_store.read(kAccountsV5);
        const QList<StoredAccount> decoded = AccountListCodec::decode(readBack.value_or(QString()));
        QSet<QString> identities;
        for (const StoredAccount &account : decoded) {
            identities.insert(account.identity());
        }
        // The read-back must have the same size and contain every kept identity: two accounts that
        // decode as two with one identity changed fail.
        verified = decoded.size() == kept.size();
        for (const StoredAccount &account : kept) {
            verified = verified && identities.contains(account.identity());
        }
    } catch (const SecureStoreError &) {
        // A store that cannot write or read back is an unverified write.
        verified = false;
    }
    if (!verified) {
        // The message is localised through AppText::tr; memory and mirror stay as they were.
        throw SessionStoreStateError(
            AppText::tr(QStringLiteral("The accounts could not be saved reliably on this device."),
                        QStringLiteral("Llogaritë nuk u ruajtën në mënyrë të qëndrueshme në pajisje.")));
    }
    log(QStringLiteral("account-storage write verified count=") + QString::number(kept.size()));
    // Memory changes only after verification.
    rememberedAccounts() = kept;
    co_await _syncMirror(kept, removedEmails);
}

QCoro::Task<void> SessionStore::_syncMirror(const QList<StoredAccount> &accounts,
                                            const QStringList &removedEmails)
{
    QSet<QString> removed;
    for (const QString &email : removedEmails) {
        // Removed emails go through identityOf, the same as the mirror's emails below, so the two
        // compare equal.
        removed.insert(StoredAccount::identityOf(email));
    }
    // Keeps current entries in order, drops unnamed and removed ones, lets a later duplicate
    // replace the earlier one at its position, then overwrites or appends each account without
    // secrets. Mirror [a, b, a'] with accounts [b2, c] gives [a', b2, c]. Entries not in the list
    // stay, which readAccountsNeedingReauth relies on.
    const AccountMirror::Change change = [accounts, removed](const AccountMirrorData &current) {
        std::vector<nlohmann::ordered_json> entries;
        QHash<QString, size_t> positions;
        for (const auto &entry : current.accounts) {
            const QString id =
                StoredAccount::identityOf(JsonText::member(entry, "email").value_or(QString()));
            if (id.isEmpty() || removed.contains(id)) {
                continue;
            }
            if (positions.contains(id)) {
                entries[positions.value(id)] = entry;
            } else {
                positions.insert(id, entries.size());
                entries.push_back(entry);
            }
        }
        for (const StoredAccount &account : accounts) {
            const QString id = account.identity();
            nlohmann::ordered_json stripped = AccountMirror::stripSecrets(account.toJson());
            if (positions.contains(id)) {
                entries[positions.value(id)] = std::move(stripped);
            } else {
                positions.insert(id, entries.size());
                entries.push_back(std::move(stripped));
            }
        }
        return current.copyWith(std::move(entries));
    };
    co_await m_mirror.update(change);
}

QCoro::Task<void> SessionStore::saveAccount(StoredAccount account)
{
    const auto guard = co_await m_lock.lock();
    QList<StoredAccount> accounts = co_await _readAccountsUnlocked();
    const QString id = account.identity();
    // Replacing by identity moves the saved account to the end of the list.
    accounts.removeIf([&id](const StoredAccount &a) { return a.identity() == id; });
    accounts.append(account);
    const QStringList noneRemoved;
    co_await _writeAccountsUnlocked(accounts, noneRemoved);
    // The saved account becomes active; a failure here propagates after the list was already
    // saved.
    co_await setActiveEmail(account.email);
}

QCoro::Task<void> SessionStore::removeAccount(QString email)
{
    const auto guard = co_await m_lock.lock();
    const QString id = StoredAccount::identityOf(email);
    QList<StoredAccount> accounts = co_await _readAccountsUnlocked();
    accounts.removeIf([&id](const StoredAccount &a) { return a.identity() == id; });
    QStringList removed;
    // The identity is passed on so the mirror drops its entry as well.
    removed.append(id);
    co_await _writeAccountsUnlocked(accounts, removed);
    // Falls back to the mirror's active email when the secure store has none.
    const std::optional<QString> active = co_await readActiveEmail();
    const QList<StoredAccount> remaining = AccountListCodec::keepWithCredentials(accounts);
    // With no credentialed account left the active key is deleted; the mirror's active email is
    // not changed.
    if (remaining.isEmpty()) {
        co_await m_store.remove(kActiveEmail);
        co_return;
    }
    // The active account moves to the first remaining one only when none is recorded or the
    // removed one was active.
    if (!active || StoredAccount::identityOf(*active) == id) {
        co_await setActiveEmail(remaining.first().email);
    }
}

QCoro::Task<QList<StoredAccount>> SessionStore::readAccountsNeedingReauth()
{
    const auto guard = co_await m_lock.lock();
    const QList<StoredAccount> accounts = co_await _readAccountsUnlocked();
    QSet<QString> known;
    for (const StoredAccount &account : accounts) {
        known.insert(account.identity());
    }
    QList<StoredAccount> result;
    // Mirror entries whose identity is not in the stored list are accounts whose credentials are
    // gone; each is returned once, secrets stripped, in mirror order, and a broken entry is
    // skipped.
    for (const auto &entry : m_mirror.read().accounts) {
        try {
            const StoredAccount account = StoredAccount::fromJson(AccountMirror::stripSecrets(entry));
            const QString id = account.identity();
            if (id.isEmpty() || known.contains(id)) {
                continue;
            }
            known.insert(id);
            result.append(account);
        } catch (const std::exception &) {
            continue;
        }
    }
    if (!result.isEmpty()) {
        log(QStringLiteral("account-storage reauth needed count=") + QString::number(result.size()));
    }
    co_return result;
}

// ---- active account and device id

QCoro::Task<std::optional<QString>> SessionStore::readActiveEmail()
{
    try {
        const auto stored = co_await m_store.read(kActiveEmail);
        // A blank stored value counts as missing and, like a read error, falls back to the mirror.
        if (stored && !stored->trimmed().isEmpty()) {
            co_return stored;
        }
    } catch (const SecureStoreError &e) {
        log(QStringLiteral("active-email read failed: ") + e.message());
    }
    co_return m_mirror.read().activeEmail;
}

QCoro::Task<void> SessionStore::setActiveEmail(QString email)
{
    // The secure store is written first; a failure there leaves the mirror unchanged and
    // propagates.
    co_await m_store.write(kActiveEmail, email);
    const AccountMirror::Change change = [email](const AccountMirrorData &current) {
        return current.copyWith(std::nullopt, std::nullopt, email);
    };
    co_await m_mirror.update(change);
}

QCoro::Task<std::optional<StoredAccount>> SessionStore::readActiveAccount()
{
    // Only readAccounts takes the lock; the matching and the repair below run outside it.
    const QList<StoredAccount> accounts = co_await readAccounts();
    if (accounts.isEmpty()) {
        co_return std::nullopt;
    }
    // Matching is case-insensitive on the raw email; with no match the first account is made
    // active and saved as such.
    const QString active = (co_await readActiveEmail()).value_or(QString()).toLower();
    for (const StoredAccount &account : accounts) {
        if (account.email.toLower() == active) {
            co_return account;
        }
    }
    co_await setActiveEmail(accounts.first().email);
    co_return accounts.first();
}

QCoro::Task<void> SessionStore::_setMirrorDeviceId(QString deviceId)
{
    const AccountMirror::Change change = [deviceId](const AccountMirrorData &current) {
        return current.copyWith(std::nullopt, deviceId);
    };
    co_await m_mirror.update(change);
}

QCoro::Task<QString> SessionStore::getOrCreateDeviceId()
{
    // Storage errors count as no id here, so an id is still answered when the secure store fails.
    const std::optional<QString> stored = co_await _readOrNone(kDeviceId);
    const AccountMirrorData mirror = m_mirror.read();
    if (stored && !stored->isEmpty()) {
        // The mirror is brought in line with the stored id whenever the two differ.
        if (mirror.deviceId != stored) {
            co_await _setMirrorDeviceId(*stored);
        }
        co_return *stored;
    }
    // Without a stored id the mirror's id is reused, keeping the id stable across a lost secure
    // store entry; otherwise a fresh one is made.
    const QString id = mirror.deviceId.value_or(newDeviceId());
    try {
        co_await m_store.write(kDeviceId, id);
    } catch (const SecureStoreError &) {
        // The mirror still keeps the id stable.
    }
    if (mirror.deviceId != id) {
        co_await _setMirrorDeviceId(id);
    }
    co_return id;
}
