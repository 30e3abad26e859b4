#include "foundation/keychain_secure_store.h"
#include "foundation/platform_secure_store.h"

// The Secret Service takes values of any size whole.
std::unique_ptr<SecureStore> makePlatformSecureStore()
{
    return std::make_unique<KeychainSecureStore>();
}
