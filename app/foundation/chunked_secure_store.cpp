/*
 * Keeps values of any size in an inner store that limits bytes per entry: a value too large, or
 * one that starts like a header, is split into Base64 chunks under generation-tagged keys, and the
 * key itself gets a header naming the generation, chunk count and SHA-256. read() follows the
 * header and verifies the joined bytes. write() and remove() first read the old header, so that
 * the previous generation's chunks can be removed once the key has changed. Chunk removal is best
 * effort, while missing chunks or a hash mismatch on read throw SecureStoreError.
 */
#include "foundation/chunked_secure_store.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

#include <exception>

ChunkedSecureStore::ChunkedSecureStore(SecureStore &inner, int maxEntryBytes)
    : m_inner(inner), m_maxEntryBytes(maxEntryBytes)
{}

bool ChunkedSecureStore::fitsWhole(const QString &value) const
{
    // A value that looks like a header is always chunked, so that it is never taken for one.
    return value.toUtf8().size() <= m_maxEntryBytes && !value.startsWith(QLatin1String(kHeaderPrefix));
}

int ChunkedSecureStore::chunkBytes() const
{
    // Base64 grows by a third; stay below the entry's size.
    return std::max(1, (m_maxEntryBytes / 4) * 3);
}

int ChunkedSecureStore::entriesFor(const QString &value) const
{
    if (fitsWhole(value))
        return 1;
    const qsizetype bytes = value.toUtf8().size();
    // One header entry plus the rounded-up chunk count: a 4000-byte value at 1536 bytes per chunk
    // gives 3 chunks, so 4 entries.
    return 1 + int((bytes + chunkBytes() - 1) / chunkBytes());
}

QString ChunkedSecureStore::chunkKey(const QString &key, const QString &generation, int index)
{
    return key + QLatin1Char('#') + generation + QLatin1Char('.') + QString::number(index);
}

std::optional<ChunkedSecureStore::Header> ChunkedSecureStore::parseHeader(const QString &text)
{
    if (!text.startsWith(QLatin1String(kHeaderPrefix)))
        return std::nullopt;
    // The text after the prefix must be exactly three space-separated fields: generation, count
    // and hash.
    const QStringList parts = text.mid(qsizetype(qstrlen(kHeaderPrefix))).split(QLatin1Char(' '));
    bool ok = false;
    Header header;
    if (parts.size() != 3)
        throw SecureStoreError(QStringLiteral("damaged chunk header"));
    header.generation = parts.at(0);
    header.count = parts.at(1).toInt(&ok);
    header.sha256Hex = parts.at(2).toLatin1();
    // A text with the prefix but bad fields throws rather than being returned as a plain value.
    if (!ok || header.count < 1 || header.generation.isEmpty())
        throw SecureStoreError(QStringLiteral("damaged chunk header"));
    return header;
}

QCoro::Task<std::optional<QString>> ChunkedSecureStore::read(QString key)
{
    std::optional<QString> stored = co_await m_inner.read(key);
    if (!stored)
        co_return std::nullopt;
    const std::optional<Header> header = parseHeader(*stored);
    // Not a header, so the value was stored whole.
    if (!header)
        co_return stored;
    QByteArray bytes;
    for (int i = 1; i <= header->count; ++i) {
        const QString pieceKey = chunkKey(key, header->generation, i);
        const std::optional<QString> piece = co_await m_inner.read(pieceKey);
        if (!piece)
            throw SecureStoreError(QStringLiteral("chunk %1 of %2 is missing").arg(i).arg(header->count));
        bytes += QByteArray::fromBase64(piece->toLatin1());
    }
    // Compared as lowercase hex, the form write() stores in the header.
    if (QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() != header->sha256Hex)
        throw SecureStoreError(QStringLiteral("the chunks of a stored value do not match it"));
    std::optional<QString> value = QString::fromUtf8(bytes);
    co_return value;
}

QCoro::Task<void> ChunkedSecureStore::write(QString key, QString value)
{
    // The previous generation, to remove once the new value is in place; an unreadable header has none.
    std::optional<Header> previous;
    const std::optional<QString> old = co_await m_inner.read(key);
    if (old) {
        // A damaged old header only means that no old chunks are removed; the write goes on.
        try {
            previous = parseHeader(*old);
        } catch (const SecureStoreError &) {
        }
    }
    if (fitsWhole(value)) {
        co_await m_inner.write(key, value);
    } else {
        const QByteArray bytes = value.toUtf8();
        // Each write gets a fresh random generation, so new chunks do not overwrite the chunks the
        // current header names.
        const QString generation =
            QString::number(QRandomGenerator::system()->generate64(), 36) + QLatin1Char('x');
        const int size = chunkBytes();
        const int count = int((bytes.size() + size - 1) / size);
        const Header written{generation, count,
                             QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()};
        std::exception_ptr failure;
        try {
            for (int i = 1; i <= count; ++i) {
                const QString pieceKey = chunkKey(key, generation, i);
                const QString piece =
                    QString::fromLatin1(bytes.mid(qsizetype(i - 1) * size, size).toBase64());
                co_await m_inner.write(pieceKey, piece);
            }
            const QString header = QString::fromLatin1(kHeaderPrefix) + generation + QLatin1Char(' ') +
                                   QString::number(count) + QLatin1Char(' ') +
                                   QString::fromLatin1(written.sha256Hex);
            co_await m_inner.write(key, header);
        } catch (const SecureStoreError &) {
            // The exception is kept and rethrown outside the handler because a coroutine cannot
            // co_await inside a catch block.
            failure = std::current_exception();
        }
        if (failure) {
            // The previous value stays; the new chunks go as far as the store lets them.
            co_await removeChunks(key, written);
            std::rethrow_exception(failure);
        }
    }
    // Runs after both whole and chunked writes, so replacing a chunked value with a whole one also
    // clears the old chunks.
    if (previous)
        co_await removeChunks(key, *previous);
}

QCoro::Task<void> ChunkedSecureStore::removeChunks(const QString &key, const Header &header)
{
    // Best effort: a chunk left behind is never read again (its generation is not named by any header).
    for (int i = 1; i <= header.count; ++i) {
        const QString pieceKey = chunkKey(key, header.generation, i);
        try {
            co_await m_inner.remove(pieceKey);
        } catch (const SecureStoreError &) {
        }
    }
}

QCoro::Task<void> ChunkedSecureStore::remove(QString key)
{
    std::optional<Header> header;
    const std::optional<QString> old = co_await m_inner.read(key);
    if (old) {
        try {
            header = parseHeader(*old);
        } catch (const SecureStoreError &) {
        }
    }
    // The header was read before the key goes, since its chunks can only be found through it; an
    // unreadable header leaves any chunks in place.
    co_await m_inner.remove(key);
    if (header)
        co_await removeChunks(key, *header);
}
