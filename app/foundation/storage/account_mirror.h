#pragma once

#include "foundation/storage/account_mirror_data.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class AsyncMutex;

// A plain JSON file that mirrors the account list without secrets, the device id and the active
// address. The secure store is the authority; the mirror survives when its entries are lost.
// Never fails: file-system errors are logged and answered with the empty value.
class AccountMirror {
public:
    static constexpr const char *kFileName = "vontari_accounts_mirror_v1.json";

    // Returns the per-user application-support folder; may throw std::exception or return "".
    using DirectoryLookup = std::function<QString()>;
    using Change = std::function<AccountMirrorData(const AccountMirrorData &)>;

    explicit AccountMirror(DirectoryLookup directoryLookup);

    AccountMirrorData read() const;
    // Maps the current data to new data under the process-wide mirror lock; writes only when the
    // encoding changed. Returns the new data.
    QCoro::Task<AccountMirrorData> update(Change change);
    void write(const AccountMirrorData &data) const;

    // The account storage log: "[vontari.account_storage] " + message.
    static void storageLog(const QString &message);
    // A copy of an account object without "mail_password" and "access_token".
    static nlohmann::ordered_json stripSecrets(nlohmann::ordered_json account);

private:
    std::optional<QString> _file() const;
    static AsyncMutex &_lock();

    DirectoryLookup m_directoryLookup;
};
