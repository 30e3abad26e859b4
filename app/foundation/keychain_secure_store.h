#pragma once

#include "foundation/secure_store.h"

// The platform's secure store through QtKeychain (Secret Service on Linux, Credential Manager on
// Windows, Keychain on macOS). Never falls back to unencrypted storage: without a keyring every
// operation fails with SecureStoreError.
class KeychainSecureStore : public SecureStore {
public:
    static constexpr const char *kServiceName = "Vontari Mail";
    // Keyring requests of this process that have not answered yet (UI thread only).
    static int jobsUnderWay();

    KeychainSecureStore() = default;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;
};
