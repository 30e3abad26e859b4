/*
 * Tests the attachment cache manager and its helpers in a fresh temporary data folder for each
 * test. Covered are content files named by the SHA-256 of their bytes, a JSON index of entries
 * keyed by a logical key, deferred index writes, size and age eviction, recovery from damaged
 * content and index files, and cleaning of attachment file names. The tests drive the manager's
 * coroutine methods to completion with TestTask::run. They then inspect both the in-memory entries
 * and what is on disk.
 */
#include "foundation/storage/iso_date_time.h"
#include "mail/store/attachments/attachment_cache_files.h"
#include "mail/store/attachments/attachment_cache_manager.h"
#include "mail/store/attachments/attachment_file_name.h"
#include "mail/store/attachments/attachment_index_codec.h"
#include "support/run_task.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every identity shares one account e-mail, so entries differ only by folder and uid.
AttachmentCacheIdentity identity(qint64 uid, const QString &folder = QStringLiteral("INBOX"))
{
    return AttachmentCacheIdentity{QStringLiteral("ana@example.com"), folder, uid};
}

// Lower-case hex SHA-256, the same form the tests expect for content file names and entry hashes.
QString sha(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A missing or unopenable file reads as empty bytes, so comparisons against expected content
    // fail instead of aborting.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failing QVERIFY or QCOMPARE here returns from this helper only; the failure is still
    // recorded, but the calling test keeps running.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Every file below root, relative to it, sorted.
QStringList filesBelow(const QString &root)
{
    QStringList files;
    // Hidden is included so dot-files are counted too; the iterator yields absolute paths, which
    // are made relative to root.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files.append(QDir(root).relativeFilePath(it.next()));
    }
    files.sort();
    return files;
}

// Lets the clock move on by at least one millisecond, so access times differ (no fixed sleep).
void nextMillisecond()
{
    const QDateTime start = QDateTime::currentDateTime();
    // Polls for up to 1000 ms. Stored access times carry millisecond precision, as the encoded
    // index text shows, so calls separated by this get distinct, ordered times.
    QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentDateTime() > start, 1000);
}

CachedAttachmentEntry indexEntry(const QString &folder, const QString &key, const QByteArray &bytes,
                                 const QDateTime &lastAccess)
{
    // Builds an index entry the way the cache would record it: created and last accessed at the
    // same moment, and pointing at the hash-named content file under folder.
    CachedAttachmentEntry e;
    e.logicalKey = key;
    e.hash = sha(bytes);
    e.fileName = QStringLiteral("file.bin");
    e.size = bytes.size();
    e.createdAt = lastAccess;
    e.lastAccessedAt = lastAccess;
    e.path = AttachmentCacheFiles::contentPath(folder, e.hash);
    return e;
}

// Starts a put and records when it has ended, whatever the outcome.
QCoro::Task<void> putAndNote(AttachmentCacheManager *cache, QByteArray bytes, AttachmentCacheIdentity id,
                             bool *done)
{
    // Callers discard the returned Task, so done is the only way the test learns that the
    // coroutine has ended.
    try {
        const QString name = QStringLiteral("late.bin");
        const QString type = QStringLiteral("application/octet-stream");
        co_await cache->put(bytes, name, id, type);
    } catch (const std::exception &) {
        // A manager released during its start-up fails the put; that is fine here.
    }
    *done = true;
}

} // namespace

class TestAttachmentCache : public QObject {
    Q_OBJECT
private slots:
    void init();
    void logicalKeyAndIndexText();
    void storeAndReadRoundTrip();
    void missCanBeAnsweredAsAbsent();
    void damagedContentIsDroppedAndStoredAgain_data();
    void damagedContentIsDroppedAndStoredAgain();
    void burstOfPutsWritesIndexOnce();
    void sizeLimitEvictsLeastRecentlyAccessed();
    void expiredEntriesGoAtStartAndSharedFilesStay();
    void hostileFileNamesStayInsideFolder();
    void hostileIndexPathsAreNeverTouched();
    void corruptIndexIsSurvived_data();
    void corruptIndexIsSurvived();
    void concurrentCallersShareOneInitialisation();
    void releasedWhileWorkingIsSafe();
    void cleanFileNames_data();
    void cleanFileNames();

private:
    // Recreated by init() before every test function, so each test starts with an empty data
    // folder; replacing it removes the previous directory.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString dataDir() const { return m_dir->path() + QStringLiteral("/data"); }
    QString cacheDir() const { return AttachmentCacheFiles::folderFor(dataDir()); }
};

void TestAttachmentCache::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestAttachmentCache::logicalKeyAndIndexText()
{
    // The logical key joins account, folder, uid, file name and MIME type with NUL characters, so
    // ordinary separator characters inside a field stay part of that field.
    const QString key = identity(42).logicalKey(QStringLiteral("a.pdf"), QStringLiteral("application/pdf"));
    const QChar nul(u'\0');
    QCOMPARE(key, QStringLiteral("ana@example.com") + nul + QStringLiteral("INBOX") + nul +
                      QStringLiteral("42") + nul + QStringLiteral("a.pdf") + nul +
                      QStringLiteral("application/pdf"));

    CachedAttachmentEntry e;
    e.logicalKey = QStringLiteral("k");
    e.hash = QStringLiteral("ab");
    e.size = 3;
    e.createdAt = QDateTime(QDate(2026, 12, 16), QTime(8, 5));
    e.lastAccessedAt = QDateTime(QDate(2026, 12, 17), QTime(9, 0, 1, 2));
    e.path = QStringLiteral("/c/ab.bin");
    // fileName and mimeType are left unset here, so the encoded text shows the codec's defaults
    // "attachment" and "application/octet-stream". Times are written with milliseconds and no zone
    // suffix.
    const QString text = AttachmentIndexCodec::encodeAttachmentIndex({e});
    QCOMPARE(text,
             QStringLiteral("[{\"logical_key\":\"k\",\"hash\":\"ab\",\"file_name\":\"attachment\","
                            "\"mime_type\":\"application/octet-stream\",\"size\":3,"
                            "\"created_at\":\"2026-12-16T08:05:00.000\","
                            "\"last_accessed_at\":\"2026-12-17T09:00:01.002\",\"path\":\"/c/ab.bin\"}]"));
    // Decoding the encoded text yields an entry equal to the one encoded.
    QCOMPARE(AttachmentIndexCodec::decodeAttachmentIndex(text), QList<CachedAttachmentEntry>({e}));
    // Missing members take their defaults; entries without a key are skipped.
    const QList<CachedAttachmentEntry> sparse = AttachmentIndexCodec::decodeAttachmentIndex(
        QStringLiteral("[{\"logical_key\":\"x\"},{\"hash\":\"y\"},{\"logical_key\":\"\"}]"));
    // Of the three entries only the first survives: the second has no logical_key and the third
    // has an empty one.
    QCOMPARE(sparse.size(), 1);
    QCOMPARE(sparse.first().fileName, QStringLiteral("attachment"));
    QCOMPARE(sparse.first().mimeType, QStringLiteral("application/octet-stream"));
    // path and createdAt are optionals that stay empty when absent from the text.
    QVERIFY(!sparse.first().path && !sparse.first().createdAt);
}

void TestAttachmentCache::storeAndReadRoundTrip()
{
    const QByteArray bytes = QByteArray("%PDF-1.4 report ") + QByteArray(100000, 'x');
    const QDateTime before = QDateTime::currentDateTime();
    {
        AttachmentCacheManager cache(dataDir());
        QSignalSpy written(&cache, &AttachmentCacheManager::indexWritten);
        const CachedAttachmentData stored = TestTask::run(
            cache.put(bytes, QStringLiteral("report.pdf"), identity(7), QStringLiteral("application/pdf")));
        QCOMPARE(stored.bytes, bytes);
        QCOMPARE(cache.cacheFolder(),
                 QDir::cleanPath(dataDir() + QStringLiteral("/vontari_mail/attachment_cache")));
        // Content is stored under its hash plus ".bin", independent of the attachment's name.
        const QString file = cacheDir() + u'/' + sha(bytes) + QStringLiteral(".bin");
        QCOMPARE(readAll(file), bytes);

        QCOMPARE(cache.entries().size(), 1);
        const CachedAttachmentEntry e = cache.entries().first();
        QCOMPARE(e.logicalKey,
                 identity(7).logicalKey(QStringLiteral("report.pdf"), QStringLiteral("application/pdf")));
        QCOMPARE(e.hash, sha(bytes));
        QCOMPARE(e.fileName, QStringLiteral("report.pdf"));
        QCOMPARE(e.mimeType, QStringLiteral("application/pdf"));
        QCOMPARE(e.size, qint64(bytes.size()));
        QCOMPARE(e.path, std::optional<QString>(file));
        QVERIFY(e.createdAt && *e.createdAt >= before);
        // A fresh put stamps creation and last access with the same time.
        QCOMPARE(e.lastAccessedAt, e.createdAt);

        const auto hit = TestTask::run(
            cache.read(QStringLiteral("report.pdf"), identity(7), QStringLiteral("application/pdf")));
        QVERIFY(hit);
        QCOMPARE(hit->bytes, bytes);
        // Another message, name or type is another entry.
        QVERIFY(!TestTask::run(
            cache.read(QStringLiteral("report.pdf"), identity(8), QStringLiteral("application/pdf"))));
        QVERIFY(!TestTask::run(
            cache.read(QStringLiteral("report.pdf"), identity(7), QStringLiteral("text/plain"))));

        // The index write is deferred, so the test polls until nothing is pending before reading
        // index.json.
        QTRY_VERIFY(!cache.isIndexWritePending());
        QVERIFY(written.size() >= 1);
        const QList<CachedAttachmentEntry> onDisk = AttachmentIndexCodec::decodeAttachmentIndex(
            QString::fromUtf8(readAll(cacheDir() + QStringLiteral("/index.json"))));
        QCOMPARE(onDisk.size(), 1);
        QCOMPARE(onDisk.first().logicalKey, e.logicalKey);
        QCOMPARE(onDisk.first().hash, e.hash);
    }
    // A new manager (next start) finds the attachment again, offline.
    AttachmentCacheManager again(dataDir());
    const auto hit = TestTask::run(
        again.read(QStringLiteral("report.pdf"), identity(7), QStringLiteral("application/pdf")));
    QVERIFY(hit);
    QCOMPARE(hit->bytes, bytes);
}

void TestAttachmentCache::missCanBeAnsweredAsAbsent()
{
    AttachmentCacheManager cache(dataDir());
    // A read on a manager that was never initialised initialises it first and creates the cache
    // folder; a miss returns an empty optional instead of throwing.
    QVERIFY(
        !TestTask::run(cache.read(QStringLiteral("none.txt"), identity(1), QStringLiteral("text/plain"))));
    QVERIFY(cache.isInitialized());
    QVERIFY(QDir(cacheDir()).exists());
}

void TestAttachmentCache::damagedContentIsDroppedAndStoredAgain_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("edited") << QStringLiteral("edit");
    QTest::newRow("emptied") << QStringLiteral("empty");
    QTest::newRow("deleted") << QStringLiteral("delete");
}

void TestAttachmentCache::damagedContentIsDroppedAndStoredAgain()
{
    QFETCH(QString, damage);
    const QByteArray bytes("invoice bytes");
    const QString name = QStringLiteral("invoice.txt");
    const QString type = QStringLiteral("text/plain");
    AttachmentCacheManager cache(dataDir());
    TestTask::run(cache.put(bytes, name, identity(3), type));
    const QString file = cacheDir() + u'/' + sha(bytes) + QStringLiteral(".bin");
    // "edit" swaps in bytes of the same length ("invoice bytez" against "invoice bytes", 13 bytes
    // each), so only the hash can reveal it; "empty" changes the size; "delete" removes the file.
    if (damage == QStringLiteral("edit")) {
        writeAll(file, QByteArray("invoice bytez"));
    } else if (damage == QStringLiteral("empty")) {
        writeAll(file, QByteArray());
    } else {
        QVERIFY(QFile::remove(file));
    }
    // The damaged entry is dropped and its content file removed, turning the read into a miss; in
    // the "delete" case the file is simply still absent.
    QVERIFY(!TestTask::run(cache.read(name, identity(3), type)));
    QVERIFY(cache.entries().isEmpty());
    QVERIFY(!QFile::exists(file));

    // The caller re-fetches and stores the bytes again.
    TestTask::run(cache.put(bytes, name, identity(3), type));
    const auto hit = TestTask::run(cache.read(name, identity(3), type));
    QVERIFY(hit);
    QCOMPARE(hit->bytes, bytes);
}

void TestAttachmentCache::burstOfPutsWritesIndexOnce()
{
    AttachmentCacheManager cache(dataDir());
    // Initialised beforehand so the spy counts only writes caused by the puts, not the index write
    // at start-up.
    TestTask::run(cache.initialize());
    QSignalSpy written(&cache, &AttachmentCacheManager::indexWritten);
    for (int i = 0; i < 10; ++i) {
        const QByteArray bytes = QByteArray("attachment ") + QByteArray::number(i);
        TestTask::run(
            cache.put(bytes, QStringLiteral("a%1.txt").arg(i), identity(i), QStringLiteral("text/plain")));
    }
    // All ten puts fall within one quiet period, so the deferred write has not happened yet.
    QCOMPARE(written.size(), 0); // nothing before the quiet period ends
    QVERIFY(cache.isIndexWritePending());
    QTRY_VERIFY(!cache.isIndexWritePending());
    // QTRY polls up to its default timeout; exactly one write then covers all ten puts.
    QCOMPARE(written.size(), 1);
    const QList<CachedAttachmentEntry> onDisk = AttachmentIndexCodec::decodeAttachmentIndex(
        QString::fromUtf8(readAll(cacheDir() + QStringLiteral("/index.json"))));
    QCOMPARE(onDisk, cache.entries());
    QCOMPARE(onDisk.size(), 10);
}

void TestAttachmentCache::sizeLimitEvictsLeastRecentlyAccessed()
{
    // The 256 MiB rule scaled down to KiB: 200 cached + 100 new > 256 drops the least recently accessed.
    AttachmentCacheManager::Limits limits;
    limits.maxBytes = 256 * 1024;
    AttachmentCacheManager cache(dataDir(), limits);
    const QByteArray a(100 * 1024, 'a');
    const QByteArray b(100 * 1024, 'b');
    const QByteArray c(100 * 1024, 'c');
    const QString type = QStringLiteral("application/octet-stream");
    // Worked example: a and b take 100 KiB each, 200 KiB in all. Reading a refreshes its access
    // time, so b becomes the oldest. Adding c makes 300 KiB, which is over 256 KiB, so b goes and
    // 200 KiB remain.
    TestTask::run(cache.put(a, QStringLiteral("a"), identity(1), type));
    // Without a clock step, the puts and the read could share one millisecond, and the eviction
    // order would rest on a tie.
    nextMillisecond();
    TestTask::run(cache.put(b, QStringLiteral("b"), identity(2), type));
    nextMillisecond();
    QVERIFY(TestTask::run(cache.read(QStringLiteral("a"), identity(1), type))); // a is now newer than b
    nextMillisecond();
    TestTask::run(cache.put(c, QStringLiteral("c"), identity(3), type));

    QVERIFY(!TestTask::run(cache.read(QStringLiteral("b"), identity(2), type)));
    // Eviction deletes b's content file too, since no other entry uses those bytes.
    QVERIFY(!QFile::exists(AttachmentCacheFiles::contentPath(cacheDir(), sha(b))));
    QVERIFY(TestTask::run(cache.read(QStringLiteral("a"), identity(1), type)));
    QVERIFY(TestTask::run(cache.read(QStringLiteral("c"), identity(3), type)));
    qint64 total = 0;
    for (const CachedAttachmentEntry &e : cache.entries()) {
        total += e.size;
    }
    QCOMPARE(total, qint64(200 * 1024));
    // 268435456 bytes is 256 × 1024 × 1024, and 2592000 is 30 × 86400, which matches entries
    // accessed 31 days ago expiring while a 29-day-old one stays.
    QCOMPARE(AttachmentCacheManager::Limits{}.maxBytes, qint64(268435456));
    QCOMPARE(AttachmentCacheManager::Limits{}.maxAge.count(), 2592000);
}

void TestAttachmentCache::expiredEntriesGoAtStartAndSharedFilesStay()
{
    // The cache folder is filled by hand, as if left by an earlier run, before any manager touches
    // it.
    QVERIFY(QDir().mkpath(cacheDir()));
    const QByteArray shared("same bytes in two messages");
    const QByteArray alone("only in an old message");
    writeAll(AttachmentCacheFiles::contentPath(cacheDir(), sha(shared)), shared);
    writeAll(AttachmentCacheFiles::contentPath(cacheDir(), sha(alone)), alone);
    const QDateTime now = QDateTime::currentDateTime();
    const QString type = QStringLiteral("text/plain");
    const QString oldShared = identity(1).logicalKey(QStringLiteral("s.txt"), type);
    const QString newShared = identity(2).logicalKey(QStringLiteral("s.txt"), type);
    const QString oldAlone = identity(3).logicalKey(QStringLiteral("o.txt"), type);
    // oldShared and newShared point at the same content file; only oldShared and oldAlone are past
    // the age limit.
    const QList<CachedAttachmentEntry> entries{indexEntry(cacheDir(), oldShared, shared, now.addDays(-31)),
                                               indexEntry(cacheDir(), newShared, shared, now.addDays(-29)),
                                               indexEntry(cacheDir(), oldAlone, alone, now.addDays(-31))};
    writeAll(cacheDir() + QStringLiteral("/index.json"),
             AttachmentIndexCodec::encodeAttachmentIndex(entries).toUtf8());

    AttachmentCacheManager cache(dataDir());
    // Initialisation drops the two expired entries. The shared file stays because newShared still
    // uses its hash, while alone's file has no remaining entry and is deleted.
    TestTask::run(cache.initialize());
    QCOMPARE(cache.entries().size(), 1);
    QCOMPARE(cache.entries().first().logicalKey, newShared);
    QVERIFY(QFile::exists(AttachmentCacheFiles::contentPath(cacheDir(), sha(shared))));
    QVERIFY(!QFile::exists(AttachmentCacheFiles::contentPath(cacheDir(), sha(alone))));
    const QList<CachedAttachmentEntry> onDisk = AttachmentIndexCodec::decodeAttachmentIndex(
        QString::fromUtf8(readAll(cacheDir() + QStringLiteral("/index.json"))));
    // Initialisation also rewrites the index to match the pruned entries.
    QCOMPARE(onDisk, cache.entries());
    const auto hit = TestTask::run(cache.read(QStringLiteral("s.txt"), identity(2), type));
    QVERIFY(hit);
    QCOMPARE(hit->bytes, shared);
}

void TestAttachmentCache::hostileFileNamesStayInsideFolder()
{
    // The names carry parent-directory steps, both slash styles, absolute paths, a lone "..", a
    // newline with a right-to-left override character, and an empty name.
    const QStringList names{QStringLiteral("../../evil.txt"),
                            QStringLiteral("..\\..\\evil.bat"),
                            QStringLiteral("/etc/passwd"),
                            QStringLiteral("C:\\Windows\\win.ini"),
                            QStringLiteral(".."),
                            QStringLiteral("a\nb\u202Egnp.exe"),
                            QString()};
    AttachmentCacheManager cache(dataDir());
    int uid = 0;
    for (const QString &name : names) {
        // Each name gets distinct bytes ("!" appended), so every put creates its own content file.
        const QByteArray bytes = name.toUtf8() + QByteArray("!");
        TestTask::run(cache.put(bytes, name, identity(++uid), QStringLiteral("text/plain")));
        const auto hit = TestTask::run(cache.read(name, identity(uid), QStringLiteral("text/plain")));
        QVERIFY(hit);
        QCOMPARE(hit->bytes, bytes);
    }
    QTRY_VERIFY(!cache.isIndexWritePending());
    // Only hash-named content files and the index exist, all inside the cache folder.
    const QStringList files = filesBelow(m_dir->path());
    // Seven content files plus index.json: nothing is created under an attachment's own name.
    QCOMPARE(files.size(), names.size() + 1);
    for (const QString &file : files) {
        QVERIFY2(file.startsWith(QStringLiteral("data/vontari_mail/attachment_cache/")), qPrintable(file));
    }
    for (const CachedAttachmentEntry &e : cache.entries()) {
        QVERIFY2(!e.fileName.contains(u'/') && !e.fileName.contains(u'\\') &&
                     e.fileName != QStringLiteral(".."),
                 qPrintable(e.fileName));
    }
    // The entry stored for "../../evil.txt" comes first and keeps only its last path component.
    QCOMPARE(cache.entries().first().fileName, QStringLiteral("evil.txt"));
}

void TestAttachmentCache::hostileIndexPathsAreNeverTouched()
{
    // An index edited by someone else points entries at files outside the cache.
    QVERIFY(QDir().mkpath(cacheDir()));
    const QString outside = m_dir->path() + QStringLiteral("/precious.txt");
    const QByteArray precious("do not delete");
    writeAll(outside, precious);
    // byPath has the right hash but an absolute path outside the cache. byHash puts a
    // parent-directory traversal into the hash itself. expired is byPath aged 40 days, so start-up
    // expiry also meets the outside path.
    CachedAttachmentEntry byPath;
    byPath.logicalKey = identity(1).logicalKey(QStringLiteral("p.txt"), QStringLiteral("text/plain"));
    byPath.hash = sha(precious);
    byPath.size = precious.size();
    byPath.lastAccessedAt = QDateTime::currentDateTime();
    byPath.path = outside;
    CachedAttachmentEntry byHash = byPath;
    byHash.logicalKey = identity(2).logicalKey(QStringLiteral("p.txt"), QStringLiteral("text/plain"));
    byHash.hash = QStringLiteral("../../precious.txt");
    byHash.path = cacheDir() + QStringLiteral("/../../precious.txt");
    CachedAttachmentEntry expired = byPath;
    expired.logicalKey = identity(3).logicalKey(QStringLiteral("p.txt"), QStringLiteral("text/plain"));
    expired.lastAccessedAt = QDateTime::currentDateTime().addDays(-40);
    writeAll(cacheDir() + QStringLiteral("/index.json"),
             AttachmentIndexCodec::encodeAttachmentIndex({byPath, byHash, expired}).toUtf8());

    AttachmentCacheManager cache(dataDir());
    // Both lookups miss and every entry is discarded, while the outside file keeps its original
    // bytes.
    QVERIFY(!TestTask::run(cache.read(QStringLiteral("p.txt"), identity(1), QStringLiteral("text/plain"))));
    QVERIFY(!TestTask::run(cache.read(QStringLiteral("p.txt"), identity(2), QStringLiteral("text/plain"))));
    QVERIFY(cache.entries().isEmpty());
    QCOMPARE(readAll(outside), precious);
}

void TestAttachmentCache::corruptIndexIsSurvived_data()
{
    QTest::addColumn<QByteArray>("index");
    QTest::newRow("not json") << QByteArray("[{\"logical_key\": ");
    // The length is given explicitly because the data starts with a NUL byte, which would
    // otherwise end the literal at once.
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe garbage", 12);
    // Valid JSON, but an object where the index must be an array.
    QTest::newRow("object") << QByteArray("{\"logical_key\":\"k\"}");
    QTest::newRow("wrong member type") << QByteArray("[{\"logical_key\":\"k\",\"size\":\"big\"}]");
    QTest::newRow("unreadable date") << QByteArray("[{\"logical_key\":\"k\",\"created_at\":\"yesterday\"}]");
    QTest::newRow("empty file") << QByteArray();
}

void TestAttachmentCache::corruptIndexIsSurvived()
{
    QFETCH(QByteArray, index);
    const QByteArray bytes("kept on disk");
    QVERIFY(QDir().mkpath(cacheDir()));
    const QString file = AttachmentCacheFiles::contentPath(cacheDir(), sha(bytes));
    // A content file with no valid index entry, used to show that it outlives the index reset.
    writeAll(file, bytes);
    writeAll(cacheDir() + QStringLiteral("/index.json"), index);

    AttachmentCacheManager cache(dataDir());
    TestTask::run(cache.initialize());
    QVERIFY(cache.isInitialized());
    QVERIFY(cache.entries().isEmpty());
    // The index was rewritten as a valid (empty) array.
    QCOMPARE(readAll(cacheDir() + QStringLiteral("/index.json")), QByteArray("[]"));
    // The content file stays and is reused when the same bytes are stored again.
    QVERIFY(QFile::exists(file));
    TestTask::run(cache.put(bytes, QStringLiteral("k.txt"), identity(9), QStringLiteral("text/plain")));
    const auto hit =
        TestTask::run(cache.read(QStringLiteral("k.txt"), identity(9), QStringLiteral("text/plain")));
    QVERIFY(hit);
    QCOMPARE(hit->bytes, bytes);
}

void TestAttachmentCache::concurrentCallersShareOneInitialisation()
{
    AttachmentCacheManager cache(dataDir());
    QSignalSpy written(&cache, &AttachmentCacheManager::indexWritten);
    // Both initialise calls and the read start before any is run to completion, since QCoro tasks
    // start eagerly; the single indexWritten signal below shows they shared one initialisation.
    QCoro::Task<void> first = cache.initialize();
    QCoro::Task<void> second = cache.initialize();
    QCoro::Task<std::optional<CachedAttachmentData>> reader =
        cache.read(QStringLiteral("x"), identity(1), QStringLiteral("text/plain"));
    QVERIFY(!cache.isInitialized()); // the folder work runs on a worker thread
    // Running only the second task already leaves the manager initialised; the first then finishes
    // without a second index write.
    TestTask::run(std::move(second));
    QVERIFY(cache.isInitialized());
    TestTask::run(std::move(first));
    QVERIFY(!TestTask::run(std::move(reader)));
    QCOMPARE(written.size(), 1); // one initialisation wrote the index once
    // Once the manager is initialised, another initialize() returns without writing the index.
    TestTask::run(cache.initialize());
    QCOMPARE(written.size(), 1);
}

void TestAttachmentCache::releasedWhileWorkingIsSafe()
{
    // Runs the same scenario twice: once releasing a manager still starting up, once releasing one
    // already initialised.
    for (const bool initialised : {false, true}) {
        auto cache = std::make_unique<AttachmentCacheManager>(dataDir());
        if (initialised) {
            TestTask::run(cache->initialize());
        }
        bool done = false;
        // A 4 MiB put is started and its Task discarded; the manager is destroyed on the next
        // line.
        putAndNote(cache.get(), QByteArray(4 * 1024 * 1024, 'z'), identity(1), &done);
        cache.reset(); // the worker threads finish on their own
        // Passes once the coroutine has run to its end, whether put succeeded or threw.
        QTRY_VERIFY(done);
    }
}

void TestAttachmentCache::cleanFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QStringLiteral("Fatura 2026.pdf") << QStringLiteral("Fatura 2026.pdf");
    QTest::newRow("albanian") << QStringLiteral("përmbledhje.docx") << QStringLiteral("përmbledhje.docx");
    // Paths are cut to their last component; names that reduce to nothing or to dots only become
    // "attachment".
    QTest::newRow("parent path") << QStringLiteral("../../x.txt") << QStringLiteral("x.txt");
    QTest::newRow("windows path") << QStringLiteral("C:\\temp\\y.exe") << QStringLiteral("y.exe");
    QTest::newRow("dots only") << QStringLiteral("..") << QStringLiteral("attachment");
    QTest::newRow("trailing slash") << QStringLiteral("dir/") << QStringLiteral("attachment");
    QTest::newRow("empty") << QString() << QStringLiteral("attachment");
    // The characters <, >, :, ", |, ? and * are removed rather than replaced.
    QTest::newRow("reserved characters")
        << QStringLiteral("a<b>c:d\"e|f?g*h.txt") << QStringLiteral("abcdefgh.txt");
    QTest::newRow("controls and bidi")
        << QStringLiteral("in\tvoice\u202Efdp.exe") << QStringLiteral("invoicefdp.exe");
    // Leading and trailing dots and blanks are trimmed, so " ..hidden. " becomes "hidden".
    QTest::newRow("leading dots and blanks") << QStringLiteral(" ..hidden. ") << QStringLiteral("hidden");
    // 300 characters are cut to the first 200.
    QTest::newRow("long") << QString(300, u'n') << QString(200, u'n');
}

void TestAttachmentCache::cleanFileNames()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(AttachmentFileName::clean(name), expected);
}

QTEST_GUILESS_MAIN(TestAttachmentCache)
#include "tst_attachment_cache.moc"
