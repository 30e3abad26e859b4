// Values of any size through a secure store whose entries are small (as Windows' Credential Manager's are).
#include "foundation/chunked_secure_store.h"
#include "support/memory_secure_store.h"
#include "support/run_task.h"

#include <QTest>

using TestTask::run;

namespace {

constexpr int kEntryBytes = 128; // room for the header (about 100 bytes)

// An in-memory store that refuses entries larger than a credential, like the real one.
class SmallEntryStore : public MemorySecureStore {
public:
    QCoro::Task<void> write(QString key, QString value) override
    {
        if (value.toUtf8().size() > kEntryBytes)
            throw SecureStoreError(QStringLiteral("entry too large"));
        co_await MemorySecureStore::write(key, value);
    }
};

QString sized(int units, const QString &pattern)
{
    QString text;
    while (text.size() < units)
        text += pattern;
    return text.left(units);
}

} // namespace

class TestChunkedSecureStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("entries");
        QTest::newRow("empty") << QString() << 1;
        QTest::newRow("fits exactly") << sized(kEntryBytes, QStringLiteral("a")) << 1;
        QTest::newRow("one byte too many") << sized(kEntryBytes + 1, QStringLiteral("a")) << 3;
        QTest::newRow("letters of two bytes across chunk edges") << sized(101, QStringLiteral("ëç")) << 4;
        QTest::newRow("emoji across chunk edges") << sized(200, QStringLiteral("🙂x")) << 5;
        QTest::newRow("a value that looks like a header") << QStringLiteral("vontari-chunks/1 abc 2 00") << 2;
        QTest::newRow("large") << sized(100000, QStringLiteral("{\"email\":\"ana@x.com\"},")) << 1043;
    }
    void roundTrip()
    {
        QFETCH(QString, value);
        SmallEntryStore inner;
        inner.answerLater = true;
        ChunkedSecureStore store(inner, kEntryBytes);
        QTEST(store.entriesFor(value), "entries");
        run(store.write(QStringLiteral("k"), value));
        QCOMPARE(run(store.read(QStringLiteral("k"))), std::optional<QString>(value));
        QCOMPARE(int(inner.values.size()), store.entriesFor(value));
        run(store.remove(QStringLiteral("k")));
        QVERIFY(inner.values.isEmpty());
        QCOMPARE(run(store.read(QStringLiteral("k"))), std::nullopt);
    }

    // A new value replaces the old one's chunks; a write that stops half-way leaves the old value readable.
    void rewritesAndInterruptedWrites()
    {
        SmallEntryStore inner;
        ChunkedSecureStore store(inner, kEntryBytes);
        const QString first = sized(500, QStringLiteral("first "));
        const QString second = sized(300, QStringLiteral("second "));
        run(store.write(QStringLiteral("k"), first));
        run(store.write(QStringLiteral("k"), second));
        QCOMPARE(int(inner.values.size()), store.entriesFor(second));
        QCOMPARE(run(store.read(QStringLiteral("k"))), std::optional<QString>(second));

        // The header is the last write: refusing it leaves the second value in place.
        inner.failingWrites.insert(QStringLiteral("k"));
        QVERIFY_THROWS_EXCEPTION(SecureStoreError, run(store.write(QStringLiteral("k"), first)));
        inner.failingWrites.clear();
        QCOMPARE(run(store.read(QStringLiteral("k"))), std::optional<QString>(second));
        QCOMPARE(int(inner.values.size()), store.entriesFor(second)); // the refused write's chunks are gone

        run(store.write(QStringLiteral("k"), QStringLiteral("small")));
        QCOMPARE(int(inner.values.size()), 1);
        QCOMPARE(run(store.read(QStringLiteral("k"))), std::optional<QString>(QStringLiteral("small")));
    }

    // A value whose chunks are gone or damaged is an error, never a shorter value.
    void damagedChunksFail_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("a chunk is missing") << "remove";
        QTest::newRow("a chunk is altered") << "alter";
    }
    void damagedChunksFail()
    {
        QFETCH(QString, damage);
        SmallEntryStore inner;
        ChunkedSecureStore store(inner, kEntryBytes);
        run(store.write(QStringLiteral("k"), sized(300, QStringLiteral("abc"))));
        QString chunk;
        for (auto it = inner.values.cbegin(); it != inner.values.cend(); ++it) {
            if (it.key().endsWith(QLatin1String(".2")))
                chunk = it.key();
        }
        QVERIFY(!chunk.isEmpty());
        if (damage == QLatin1String("remove"))
            inner.values.remove(chunk);
        else
            inner.values[chunk] = QString::fromLatin1(QByteArray("xyz").toBase64());
        QVERIFY_THROWS_EXCEPTION(SecureStoreError, run(store.read(QStringLiteral("k"))));
    }
};

QTEST_GUILESS_MAIN(TestChunkedSecureStore)
#include "tst_chunked_secure_store.moc"
