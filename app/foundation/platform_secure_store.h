#pragma once

#include "foundation/secure_store.h"

#include <memory>

// The platform's secure store as the application uses it (foundation/platform/<platform>/).
std::unique_ptr<SecureStore> makePlatformSecureStore();
