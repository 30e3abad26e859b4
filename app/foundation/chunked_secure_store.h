#pragma once

#include "foundation/secure_store.h"

// A secure store whose entries hold at most a fixed number of bytes (Windows' Credential Manager takes
// 2,560 per credential), over which values of any size are kept: a value that does not fit is cut into
// numbered chunks under keys of their own, and the key itself holds a small header naming them:
//
//   key          "vontari-chunks/1 <generation> <count> <sha256 of the value>"
//   key#<generation>.1 … key#<generation>.<count>   the value's UTF-8 bytes in pieces, Base64
//
// A write stores every chunk of the new generation first and the header last, then removes the chunks of
// the previous generation: an interrupted write leaves the previous value readable. A read joins the
// chunks and checks the hash; missing or damaged chunks fail with SecureStoreError.
class ChunkedSecureStore : public SecureStore {
public:
    static constexpr const char *kHeaderPrefix = "vontari-chunks/1 ";

    // maxEntryBytes: at least 128, so that the header fits.
    ChunkedSecureStore(SecureStore &inner, int maxEntryBytes);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    // The inner entries a value of this size is kept in (1 when it fits whole).
    int entriesFor(const QString &value) const;

private:
    struct Header {
        QString generation;
        int count = 0;
        QByteArray sha256Hex;
    };
    static std::optional<Header> parseHeader(const QString &text);
    static QString chunkKey(const QString &key, const QString &generation, int index);
    bool fitsWhole(const QString &value) const;
    int chunkBytes() const;
    QCoro::Task<void> removeChunks(const QString &key, const Header &header);

    SecureStore &m_inner;
    int m_maxEntryBytes;
};
