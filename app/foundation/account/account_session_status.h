#pragma once

#include <QString>

// How usable a stored account's session is.
enum class AccountSessionStatus { active, expiringSoon, expired, missingCredentials };

QString accountSessionStatusName(AccountSessionStatus status);
