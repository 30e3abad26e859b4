/*
 * Derives a session status from an account's mailbox credentials and its token expiry relative to
 * a given time.
 */
#include "foundation/account/account_session.h"

#include "foundation/storage/iso_date_time.h"

namespace {
constexpr qint64 kExpiringSoonSeconds = 24 * 60 * 60;
}

AccountSession AccountSession::fromAccount(const StoredAccount &account, const QDateTime &now)
{
    if (!account.hasMailboxCredentials()) {
        return {account, AccountSessionStatus::missingCredentials};
    }
    const auto expiry = IsoDateTime::parse(account.expiresAt);
    // A missing or unparseable expiry counts as active, never as expired.
    if (account.expiresAt.isEmpty() || !expiry) {
        return {account, AccountSessionStatus::active};
    }
    const QDateTime expiryUtc = expiry->toUTC();
    const QDateTime nowUtc = now.toUTC();
    if (expiryUtc <= nowUtc) {
        return {account, AccountSessionStatus::expired};
    }
    // Over 24 hours left is active. For example, expiry 30 hours ahead is active, while 10 hours
    // or exactly 24 hours ahead is expiringSoon.
    if (nowUtc.msecsTo(expiryUtc) > kExpiringSoonSeconds * 1000) {
        return {account, AccountSessionStatus::active};
    }
    return {account, AccountSessionStatus::expiringSoon};
}
