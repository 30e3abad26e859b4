#pragma once

#include "foundation/account/stored_account.h"

#include <QList>
#include <QString>

// The JSON array form of the account list and its older per-account keys.
namespace AccountListCodec {

// Blank text, invalid JSON or a non-array give an empty list; object elements are read as accounts,
// those without mailbox credentials (or unreadable) are skipped, duplicates collapse.
QList<StoredAccount> decode(const QString &text);
QString encode(const QList<StoredAccount> &accounts);

// Accounts with mailbox credentials only, duplicates by identity collapsed: the last one wins, placed
// where the first one was.
QList<StoredAccount> keepWithCredentials(const QList<StoredAccount> &accounts);
QList<StoredAccount> collapseDuplicates(const QList<StoredAccount> &accounts);

// The id of the older per-account key: base64url of the identity's UTF-8 bytes without "=".
QString legacyAccountId(const QString &email);

} // namespace AccountListCodec
