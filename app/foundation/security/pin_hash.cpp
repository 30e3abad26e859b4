/*
 * Turns PINs into stored hash texts and checks them, with libsodium's Argon2id string functions
 * for new hashes and a plain SHA-256 hex comparison for legacy ones. formOf classifies a stored
 * text and matches and needsUpgrade switch on its answer, so checking and upgrading share one
 * recognition rule. libsodium is initialised right before each call into its password-hashing
 * functions.
 */
#include "foundation/security/pin_hash.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <sodium.h>

#include <stdexcept>

namespace {

// About a tenth of a second and 64 MiB per hash on a desktop: slow for guessing, unnoticed when unlocking.
constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE + 1;
// The same two limits feed create and needsUpgrade, so raising either makes every older Argon2id
// hash count as outdated at its next successful check.
constexpr size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

void initSodium()
{
    // sodium_init returns 0 on first success and 1 when already done, so repeated calls are
    // harmless; only a negative result is an error.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

bool constantTimeEqual(const QByteArray &a, const QByteArray &b)
{
    // The size check comes first because sodium_memcmp compares a fixed count of bytes; its time
    // does not depend on where the bytes differ.
    return a.size() == b.size() && sodium_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

} // namespace

PinHash::Form PinHash::formOf(const QString &stored)
{
    static const QRegularExpression legacy(QStringLiteral("^[0-9a-f]{64}$"));
    // Only the prefix and a length below libsodium's output buffer are checked; the remaining
    // format is left to crypto_pwhash_str_verify.
    if (stored.startsWith(QLatin1String("$argon2id$")) && stored.size() < crypto_pwhash_STRBYTES)
        return Form::argon2id;
    // Exactly 64 lower-case hex characters; upper-case hex is unreadable.
    if (legacy.match(stored).hasMatch())
        return Form::legacySha256;
    return Form::unreadable;
}

QString PinHash::create(const QString &pin)
{
    initSodium();
    const QByteArray bytes = pin.toUtf8();
    // crypto_pwhash_STRBYTES includes the terminating zero at which fromLatin1 stops.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, bytes.constData(), size_t(bytes.size()), kOpsLimit, kMemLimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("the PIN hash could not be computed (out of memory)");
    return QString::fromLatin1(out);
}

bool PinHash::matches(const QString &stored, const QString &pin)
{
    const QByteArray bytes = pin.toUtf8();
    switch (formOf(stored)) {
    case Form::argon2id: {
        initSodium();
        const QByteArray text = stored.toLatin1();
        // The stored text carries its own salt and parameters, so verifying needs nothing else.
        return crypto_pwhash_str_verify(text.constData(), bytes.constData(), size_t(bytes.size())) == 0;
    }
    case Form::legacySha256:
        return constantTimeEqual(stored.toLatin1(), legacySha256(pin).toLatin1());
    case Form::unreadable:
        return false;
    }
    return false;
}

bool PinHash::needsUpgrade(const QString &stored)
{
    // Legacy and unreadable texts both answer true; verifyPin reaches this only after a match,
    // which an unreadable text never gives.
    if (formOf(stored) != Form::argon2id)
        return true;
    initSodium();
    const QByteArray text = stored.toLatin1();
    return crypto_pwhash_str_needs_rehash(text.constData(), kOpsLimit, kMemLimit) != 0;
}

QString PinHash::legacySha256(const QString &pin)
{
    return QString::fromLatin1(QCryptographicHash::hash(pin.toUtf8(), QCryptographicHash::Sha256).toHex());
}
