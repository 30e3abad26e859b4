/*
 * Maps each session status to a fixed text name.
 */
#include "foundation/account/account_session_status.h"

QString accountSessionStatusName(AccountSessionStatus status)
{
    switch (status) {
    case AccountSessionStatus::active:
        return QStringLiteral("active");
    case AccountSessionStatus::expiringSoon:
        return QStringLiteral("expiringSoon");
    case AccountSessionStatus::expired:
        return QStringLiteral("expired");
    case AccountSessionStatus::missingCredentials:
        return QStringLiteral("missingCredentials");
    }
    // Reached only for a value outside the enum, giving an empty string.
    return QString();
}
