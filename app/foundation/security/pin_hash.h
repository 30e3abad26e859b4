#pragma once

#include <QString>

// How the app PIN is kept: a salted Argon2id hash in libsodium's self-describing text form
// ("$argon2id$v=19$m=...,t=...,p=...$salt$hash", the parameters beside the hash). An unsalted
// SHA-256 hash (64 lower-case hexadecimal characters) written by earlier versions is still understood so
// that it can be checked once and replaced. Hashing is deliberately slow: call these off the UI thread.
namespace PinHash {

enum class Form { argon2id, legacySha256, unreadable };

// Which form a stored text has.
Form formOf(const QString &stored);

// A fresh Argon2id hash of the PIN's UTF-8 bytes with a random salt. Throws std::runtime_error when the
// library cannot allocate the memory the hash needs.
QString create(const QString &pin);

// Whether the PIN matches the stored hash of either form; an unreadable text matches nothing.
bool matches(const QString &stored, const QString &pin);

// Whether a stored text should be written again in the current form and parameters.
bool needsUpgrade(const QString &stored);

// The unsalted form of earlier versions: SHA-256 of the UTF-8 bytes as lower-case hexadecimal.
QString legacySha256(const QString &pin);

} // namespace PinHash
