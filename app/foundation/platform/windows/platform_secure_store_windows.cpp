#include "foundation/chunked_secure_store.h"
#include "foundation/keychain_secure_store.h"
#include "foundation/platform_secure_store.h"

namespace {

// The Credential Manager keeps at most 2,560 bytes per credential (CRED_MAX_CREDENTIAL_BLOB_SIZE);
// QtKeychain stores a text as its UTF-8 bytes. A margin stays free.
constexpr int kMaxCredentialBytes = 2048;

// Owns the keychain store under the chunking one.
class WindowsSecureStore : public SecureStore {
public:
    WindowsSecureStore() : m_chunked(m_keychain, kMaxCredentialBytes) {}
    QCoro::Task<std::optional<QString>> read(QString key) override { return m_chunked.read(key); }
    QCoro::Task<void> write(QString key, QString value) override { return m_chunked.write(key, value); }
    QCoro::Task<void> remove(QString key) override { return m_chunked.remove(key); }

private:
    KeychainSecureStore m_keychain;
    ChunkedSecureStore m_chunked;
};

} // namespace

// Values larger than one credential are kept in numbered chunks (see ChunkedSecureStore).
std::unique_ptr<SecureStore> makePlatformSecureStore()
{
    return std::make_unique<WindowsSecureStore>();
}
