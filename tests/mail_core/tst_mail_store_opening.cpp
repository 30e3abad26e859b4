// Opening the local mail store: files and folder, schema version 4 with its PRAGMAs, upgrades from
// versions 1 and 2 (version 3's upgrade is in tests/search/tst_mail_search_index), the one-time legacy JSON
// import, and files that are damaged, foreign, newer or cannot be written.

#include "foundation/storage/iso_date_time.h"
#include "log_capture.h"
#include "mail/store/sqlite/mail_store_exception.h"
#include "mail/store/sqlite/mail_store_schema.h"
#include "mail/store/sqlite/mail_store_sql.h"
#include "mail/store/sqlite/sqlite_database.h"
#include "mail/store/sqlite/sqlite_mail_local_store.h"
#include "mailbox/mail_error_text.h"
#include "store_test_data.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace StoreTestData;

namespace {
// These are the account and folder used by most cases below.
const QString A = QStringLiteral("a@example.org");
const QString Inbox = QStringLiteral("INBOX");

// Returns the first column of every result row as text, in row order.
QStringList column(SqliteDatabase &db, const char *sql)
{
    QStringList values;
    auto statement = db.prepare(sql);
    while (statement.step()) {
        values.append(statement.columnText(0));
    }
    return values;
}

// Parent folders are created first. A failing QVERIFY here returns from this helper only, but the
// failure is still recorded against the calling test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as an empty array, so a missing file compares equal to empty
// content.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class MailStoreOpeningTest : public QObject {
    Q_OBJECT

private slots:
    void init();

    void createsSchemaVersion4WithPragmas();
    void schemaMatchesTheStatements();
    void upgradesOldVersions_data();
    void upgradesOldVersions();
    void legacyImportRunsOnce();
    void noLegacyWritesMarker();
    void legacyWithWrongTypesIsRetried();
    void legacyNotAnObjectIsRetried();
    void damagedFileIsSetAside_data();
    void damagedFileIsSetAside();
    void damagedPagesFailReadsCleanly();
    void newerVersionFailsCleanlyAndIsKept();
    void unwritableFolderFailsCleanly();
    void dataFolderIsAFileFailsCleanly();
    void databaseThatCannotBeOpenedIsLeftAlone();

private:
    // Each test gets a fresh temporary directory. Replacing the pointer in init deletes the
    // previous one.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// QtTest calls init before each test function, so no store files carry over from one case to the
// next.
void MailStoreOpeningTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void MailStoreOpeningTest::createsSchemaVersion4WithPragmas()
{
    // Initializing against the data directory creates the store under
    // mail_core/vontari_mail_v2.sqlite.
    auto store = createMailLocalStore(m_dir->path());
    TestTask::run(store->initialize());
    const QString path = m_dir->path() + QStringLiteral("/mail_core/vontari_mail_v2.sqlite");
    QCOMPARE(store->files().database(), path);
    QVERIFY(QFile::exists(path));
    auto db = SqliteDatabase::open(path, SqliteDatabase::Mode::ReadWrite);
    QCOMPARE(db->userVersion(), 4);
    // WAL mode is stored in the file itself, so a fresh connection without the store's
    // configuration already reports it.
    QCOMPARE(db->queryText("PRAGMA journal_mode"), QStringLiteral("wal"));
    // foreign_keys and synchronous hold per connection: the configuration every store connection runs.
    MailStoreSchema::configure(*db);
    QCOMPARE(db->queryInteger("PRAGMA foreign_keys"), 1);
    QCOMPARE(db->queryInteger("PRAGMA synchronous"), 1); // NORMAL
    QCOMPARE(db->queryInteger("PRAGMA recursive_triggers"), 1);
    // The name filter drops the full-text index's message_search_ tables but keeps message_search
    // itself.
    QCOMPARE(column(*db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                         "'message_search_%' ORDER BY name"),
             QStringList({"folders", "message_search", "messages", "pending_actions", "sync_states"}));
}

void MailStoreOpeningTest::schemaMatchesTheStatements()
{
    auto store = createMailLocalStore(m_dir->path());
    TestTask::run(store->initialize());
    auto db = SqliteDatabase::open(store->files().database(), SqliteDatabase::Mode::ReadWrite);
    // The condition sql IS NOT NULL leaves out SQLite's automatic indexes for constraints, so only
    // indexes created by statements are listed.
    QCOMPARE(
        column(*db, "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name"),
        QStringList({"idx_messages_account_date", "idx_messages_attachment", "idx_messages_flagged",
                     "idx_messages_folder_date", "idx_messages_folder_order", "idx_messages_message_id",
                     "idx_messages_sender", "idx_messages_subject", "idx_messages_unread",
                     "idx_pending_account_created", "idx_pending_created"}));
    // recipients is the last column of messages. That is where a column added to an existing table
    // ends up.
    QCOMPARE(column(*db, "SELECT name FROM pragma_table_info('messages')").last(),
             QStringLiteral("recipients"));
    // The full statement text is pinned, including the DESC order of both sort columns.
    QCOMPARE(db->queryText("SELECT sql FROM sqlite_master WHERE name = 'idx_messages_folder_date'"),
             QStringLiteral("CREATE INDEX idx_messages_folder_date ON messages(account_id, folder_path, "
                            "received_at DESC, uid DESC)"));
    // A page is read straight from the page-order index, without sorting the folder.
    QStringList plan;
    // Column 3 of EXPLAIN QUERY PLAN is the detail text. A TEMP B-TREE step there would mean the
    // rows were being sorted.
    auto statement = db->prepare("EXPLAIN QUERY PLAN SELECT uid FROM messages WHERE account_id = 'a' AND "
                                 "folder_path = 'INBOX' ORDER BY COALESCE(received_at, updated_at) DESC, "
                                 "uid DESC LIMIT 30 OFFSET 60");
    while (statement.step())
        plan << statement.columnText(3);
    const QString joined = plan.join(QLatin1Char('\n'));
    QVERIFY2(joined.contains(QLatin1String("idx_messages_folder_order")), qPrintable(joined));
    QVERIFY2(!joined.contains(QLatin1String("TEMP B-TREE")), qPrintable(joined));
}

void MailStoreOpeningTest::upgradesOldVersions_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("version 1") << 1;
    QTest::newRow("version 2") << 2;
}

void MailStoreOpeningTest::upgradesOldVersions()
{
    QFETCH(int, version);
    // The mail_core folder must exist before the old database can be written into it.
    QDir().mkpath(m_dir->path() + QStringLiteral("/mail_core"));
    const QString path = m_dir->path() + QStringLiteral("/mail_core/vontari_mail_v2.sqlite");
    createOldDatabase(path, version);

    LogCapture log;
    auto store = createMailLocalStore(m_dir->path());
    TestTask::run(store->initialize());
    // The upgrade must log both the old and the new version number.
    QVERIFY(log.text().contains(
        QStringLiteral("[vontari.mail_core] database upgraded from schema version %1 to 4").arg(version)));

    // Messages and sync states are dropped (fetched again), folders and pending actions stay.
    QVERIFY(TestTask::run(store->readMessages(A, Inbox, 30)).isEmpty());
    // A sync state that was dropped reads as an empty optional.
    QVERIFY(!TestTask::run(store->readSyncState(A, Inbox)));
    QCOMPARE(TestTask::run(store->readFolders(A)).size(), 1);
    auto db = SqliteDatabase::open(path, SqliteDatabase::Mode::ReadWrite);
    QCOMPARE(db->userVersion(), 4);
    // Pending operations are read straight through SQL on the file, next to the store's own reads
    // above.
    QCOMPARE(MailStoreSql::readPendingOperations(*db, A).size(), 1);
    // These three indexes exist only after the upgrade, so finding all three shows it ran
    // completely.
    QCOMPARE(column(*db, "SELECT name FROM sqlite_master WHERE name IN ('idx_messages_account_date', "
                         "'idx_messages_attachment', 'idx_pending_account_created') ORDER BY name")
                 .size(),
             3);

    // The new column works.
    auto m = message(A, Inbox, 9);
    // Saving through the store and reading recipients back shows the column added by the upgrade
    // is in use.
    TestTask::run(store->saveMessages({m}));
    QCOMPARE(TestTask::run(store->readMessage(A, Inbox, 9))->recipients, m.recipients);
}

void MailStoreOpeningTest::legacyImportRunsOnce()
{
    const QString folder = m_dir->path() + QStringLiteral("/mail_core");
    // The legacy file is placed where the store looks for it, before any store exists.
    writeFile(folder + QStringLiteral("/mail_cache_v1.json"), legacyCacheJson());
    {
        auto store = createMailLocalStore(m_dir->path());
        TestTask::run(store->initialize());
        const auto folders = TestTask::run(store->readFolders(A));
        QCOMPARE(folders.size(), 1);
        QCOMPARE(folders[0].specialUse, std::optional(QStringLiteral("inbox")));
        QCOMPARE(TestTask::run(store->readFolders(QStringLiteral("b@example.org"))).size(), 1);
        const auto inbox = TestTask::run(store->readMessages(A, Inbox, 30));
        QCOMPARE(inbox.size(), 2);
        // A missing folder_path defaults to INBOX and uid 2.9 truncates to 2, which is why the
        // message is found under INBOX with uid 2.
        const auto two = TestTask::run(store->readMessage(A, Inbox, 2)); // no folder_path, uid 2.9
        QVERIFY(two);
        QCOMPARE(two->updatedAt, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
        QVERIFY(TestTask::run(store->readMessage(A, Inbox, 1))->isSeen);
        QCOMPARE(TestTask::run(store->readSyncState(A, Inbox))->uidValidity, std::optional<qint64>(77));
    }
    // After a successful import the legacy file is renamed with a .migrated suffix, not deleted.
    // The marker holds the import time as ISO text.
    QVERIFY(!QFile::exists(folder + QStringLiteral("/mail_cache_v1.json")));
    QVERIFY(QFile::exists(folder + QStringLiteral("/mail_cache_v1.json.migrated")));
    const auto marker =
        IsoDateTime::parse(QString::fromUtf8(readFile(folder + QStringLiteral("/.sqlite_migration_done"))));
    QVERIFY(marker);
    // The stamp only has to lie within ten minutes of now.
    QVERIFY(qAbs(marker->secsTo(QDateTime::currentDateTime())) < 600);
    {
        auto db = SqliteDatabase::open(folder + QStringLiteral("/vontari_mail_v2.sqlite"),
                                       SqliteDatabase::Mode::ReadWrite);
        const auto operations = MailStoreSql::readPendingOperations(*db, A);
        QCOMPARE(operations.size(), 1);
        QCOMPARE(operations[0].type, PendingMailOperationType::markSeen); // "archive" is not a known type
        QCOMPARE(operations[0].payload, nlohmann::ordered_json({{"k", {1, 2}}}));
    }

    // A file appearing again is not imported again: the marker stands.
    writeFile(folder + QStringLiteral("/mail_cache_v1.json"), legacyCacheJson());
    auto store = createMailLocalStore(m_dir->path());
    TestTask::run(store->clearAll());
    QVERIFY(TestTask::run(store->readFolders(A)).isEmpty());
    QVERIFY(QFile::exists(folder + QStringLiteral("/mail_cache_v1.json")));
}

void MailStoreOpeningTest::noLegacyWritesMarker()
{
    auto store = createMailLocalStore(m_dir->path());
    TestTask::run(store->initialize());
    // Without a legacy file the marker is still written, holding "no-legacy" instead of a time.
    QCOMPARE(readFile(store->files().marker()), QByteArray("no-legacy"));
}

void MailStoreOpeningTest::legacyWithWrongTypesIsRetried()
{
    const QString folder = m_dir->path() + QStringLiteral("/mail_core");
    const QString legacy = folder + QStringLiteral("/mail_cache_v1.json");
    // The folder entry is valid but the message's uid is text. The whole import is rejected, not
    // just that message.
    writeFile(legacy, "{\"folders\": [{\"account_id\": \"a@example.org\", \"path\": \"INBOX\", "
                      "\"display_name\": \"Inbox\"}], \"messages\": [{\"uid\": \"seven\"}]}");
    {
        LogCapture log;
        auto store = createMailLocalStore(m_dir->path());
        TestTask::run(store->initialize());
        QVERIFY2(
            log.text().contains(QStringLiteral("[vontari.mail_core] legacy cache import: \"uid\" is not a "
                                               "number; will try again at the next start")),
            qPrintable(log.text()));
        // Nothing half-imported, no marker, the file stays; the store works.
        QVERIFY(TestTask::run(store->readFolders(A)).isEmpty());
        TestTask::run(store->saveMessages({message(A, Inbox, 1)}));
    }
    // With no marker and the file still in place, the next start tries the import again.
    QVERIFY(!QFile::exists(folder + QStringLiteral("/.sqlite_migration_done")));
    QVERIFY(QFile::exists(legacy));

    // Fixed file: imported at the next start.
    writeFile(legacy, legacyCacheJson());
    auto store = createMailLocalStore(m_dir->path());
    TestTask::run(store->initialize());
    QCOMPARE(TestTask::run(store->readFolders(A)).size(), 1);
    QVERIFY(QFile::exists(folder + QStringLiteral("/.sqlite_migration_done")));
}

void MailStoreOpeningTest::legacyNotAnObjectIsRetried()
{
    const QString legacy = m_dir->path() + QStringLiteral("/mail_core/mail_cache_v1.json");
    // A top-level array is rejected in the same retryable way as a wrong field type.
    writeFile(legacy, "[1, 2, 3]");
    LogCapture log;
    auto store = createMailLocalStore(m_dir->path());
    TestTask::run(store->initialize());
    QVERIFY(
        log.text().contains(QStringLiteral("[vontari.mail_core] legacy cache import: the file is not a JSON "
                                           "object")));
    // No marker is written and the file is kept, so the import is retried at the next start.
    QVERIFY(!QFile::exists(store->files().marker()));
    QVERIFY(QFile::exists(legacy));
}

void MailStoreOpeningTest::damagedFileIsSetAside_data()
{
    QTest::addColumn<QString>("kind");
    // The two cases are bytes that are not SQLite at all, and a valid SQLite file that lacks the
    // store's tables.
    QTest::newRow("not a database") << "garbage";
    QTest::newRow("another program's database") << "foreign";
}

void MailStoreOpeningTest::damagedFileIsSetAside()
{
    QFETCH(QString, kind);
    const QString path = m_dir->path() + QStringLiteral("/mail_core/vontari_mail_v2.sqlite");
    QByteArray original;
    if (kind == QLatin1String("garbage")) {
        original = QByteArray("this is not SQLite at all, just some text\n").repeated(200);
        writeFile(path, original);
    } else {
        QDir().mkpath(QFileInfo(path).path());
        // The foreign database is closed by reset before it is read, so the bytes compared later
        // are the complete file.
        auto db = SqliteDatabase::open(path, SqliteDatabase::Mode::ReadWriteCreate);
        db->exec("CREATE TABLE notes (body TEXT)");
        db->exec("INSERT INTO notes VALUES ('keep me')");
        db.reset();
        original = readFile(path);
    }

    LogCapture log;
    auto store = createMailLocalStore(m_dir->path());
    TestTask::run(store->initialize());
    QVERIFY2(log.text().contains(QStringLiteral("[vontari.mail_core] database file is unusable")),
             qPrintable(log.text()));
    // The set-aside copy is byte-identical to the unusable file. A new database then works in its
    // place.
    QCOMPARE(readFile(store->files().setAside()), original);
    TestTask::run(store->saveMessages({message(A, Inbox, 1)}));
    QCOMPARE(TestTask::run(store->readMessages(A, Inbox, 30)).size(), 1);
}

void MailStoreOpeningTest::damagedPagesFailReadsCleanly()
{
    // The header and schema page are intact, the table pages are not: the failure reaches the caller as
    // MailStoreException, is logged, and the store keeps answering.
    {
        auto store = createMailLocalStore(m_dir->path());
        QList<CachedMailMessage> messages;
        // 200 messages make the file span enough pages for the size check below.
        for (int uid = 1; uid <= 200; ++uid) {
            messages.append(message(A, Inbox, uid));
        }
        TestTask::run(store->saveMessages(messages));
    }
    const QString path = m_dir->path() + QStringLiteral("/mail_core/vontari_mail_v2.sqlite");
    // The schema (with the full-text index's tables and triggers) may take more than the first page: its
    // pages stay intact, every other page is overwritten.
    QSet<qint64> schemaPages;
    qint64 pageSize = 4096;
    {
        auto db = SqliteDatabase::open(path, SqliteDatabase::Mode::ReadWrite);
        // The TRUNCATE checkpoint moves everything into the main file and empties the WAL, so the
        // damage written below hits live data. dbstat then lists the pages that hold the schema.
        db->exec("PRAGMA wal_checkpoint(TRUNCATE)");
        pageSize = db->queryInteger("PRAGMA page_size");
        auto statement = db->prepare("SELECT pageno FROM dbstat WHERE name = 'sqlite_schema'");
        while (statement.step())
            schemaPages.insert(statement.columnInt64(0));
    }
    QByteArray bytes = readFile(path);
    QVERIFY(bytes.size() > pageSize * 4);
    // Starting at offset pageSize leaves page 1, the header, untouched. Pages are numbered from 1:
    // with a page size of 4096, offset 4096 lies on page 4096 / 4096 + 1 = 2.
    for (qsizetype i = pageSize; i < bytes.size(); ++i) {
        if (!schemaPages.contains(i / pageSize + 1))
            bytes[i] = char(0xA5 ^ (i & 0xff));
    }
    writeFile(path, bytes);

    LogCapture log;
    auto store = createMailLocalStore(m_dir->path());
    // A fresh store opens the damaged file. The first read must fail with the Unreadable kind and
    // be logged under the operation's name.
    try {
        TestTask::run(store->readMessages(A, Inbox, 30));
        QFAIL("reading damaged pages succeeded");
    } catch (const MailStoreException &e) {
        QCOMPARE(e.kind(), MailStoreException::Kind::Unreadable);
    }
    QVERIFY2(log.text().contains(QStringLiteral("[vontari.mail_core] readMessages: ")),
             qPrintable(log.text()));
    // A later call fails again in the same way, without hanging or crashing.
    QVERIFY_THROWS_EXCEPTION(MailStoreException, TestTask::run(store->readMessage(A, Inbox, 3)));
}

void MailStoreOpeningTest::newerVersionFailsCleanlyAndIsKept()
{
    const QString path = m_dir->path() + QStringLiteral("/mail_core/vontari_mail_v2.sqlite");
    QDir().mkpath(QFileInfo(path).path());
    {
        auto db = SqliteDatabase::open(path, SqliteDatabase::Mode::ReadWriteCreate);
        db->exec("CREATE TABLE folders (x TEXT)");
        // Version 5 is one past the schema version this program writes.
        db->setUserVersion(5);
    }
    LogCapture log;
    auto store = createMailLocalStore(m_dir->path());
    // Both initialize and a later read fail. The file keeps version 5 and is not set aside.
    QVERIFY_THROWS_EXCEPTION(MailStoreException, TestTask::run(store->initialize()));
    QVERIFY_THROWS_EXCEPTION(MailStoreException, TestTask::run(store->readFolders(A)));
    QVERIFY2(log.text().contains(QStringLiteral("schema version 5, newer than this program's 4")),
             qPrintable(log.text()));
    auto db = SqliteDatabase::open(path, SqliteDatabase::Mode::ReadWrite);
    QCOMPARE(db->userVersion(), 5);
    QVERIFY(!QFile::exists(store->files().setAside()));
}

void MailStoreOpeningTest::unwritableFolderFailsCleanly()
{
    // Permissions do not stop root, so the case is skipped there.
    if (::geteuid() == 0) {
        QSKIP("file permissions do not bind root");
    }
    const QString folder = m_dir->path() + QStringLiteral("/mail_core");
    QDir().mkpath(folder);
    // With read and search rights but no write right, no database can be created in the folder.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    LogCapture log;
    auto store = createMailLocalStore(m_dir->path());
    try {
        TestTask::run(store->initialize());
        QFAIL("opening in a read-only folder succeeded");
    } catch (const MailStoreException &e) {
        QCOMPARE(e.kind(), MailStoreException::Kind::OpenFailed);
    }
    QVERIFY(log.text().contains(QStringLiteral("[vontari.mail_core] open: cannot open the mail cache")));
    // Writable again: the next call opens.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    TestTask::run(store->initialize());
    // The same store opens once the folder is writable again. openCount is 1 after one failed and
    // one successful attempt.
    QCOMPARE(store->openCount(), 1);
}

void MailStoreOpeningTest::dataFolderIsAFileFailsCleanly()
{
    // A plain file in the folder's place makes creating the folder fail.
    writeFile(m_dir->path() + QStringLiteral("/mail_core"), "a file where the folder belongs");
    LogCapture log;
    auto store = createMailLocalStore(m_dir->path());
    try {
        TestTask::run(store->initialize());
        QFAIL("opening succeeded");
    } catch (const MailStoreException &e) {
        QCOMPARE(e.kind(), MailStoreException::Kind::OpenFailed);
        // OpenFailed maps to the user-facing message checked here.
        QCOMPARE(MailErrorText::of(e.kind()), QStringLiteral("The offline mail cache could not be opened."));
    }
    QVERIFY2(log.text().contains(QStringLiteral("cannot be created")), qPrintable(log.text()));
    // Callers sharing one failing opening all get the failure; nothing stays half-open.
    auto first = store->initialize();
    auto second = store->readMessages(A, Inbox, 30);
    QVERIFY_THROWS_EXCEPTION(MailStoreException, TestTask::run(std::move(first)));
    QVERIFY_THROWS_EXCEPTION(MailStoreException, TestTask::run(std::move(second)));
    // Neither failed call leaves a counted opening behind.
    QCOMPARE(store->openCount(), 0);
}

void MailStoreOpeningTest::databaseThatCannotBeOpenedIsLeftAlone()
{
    // What a read-only folder does for everyone, a folder in the database's place does for root too.
    const QString path = m_dir->path() + QStringLiteral("/mail_core/vontari_mail_v2.sqlite");
    QVERIFY(QDir().mkpath(path));
    LogCapture log;
    auto store = createMailLocalStore(m_dir->path());
    QVERIFY_THROWS_EXCEPTION(MailStoreException, TestTask::run(store->initialize()));
    QVERIFY2(
        log.text().contains(QStringLiteral("[vontari.mail_core] open: cannot open the mail cache: unable to "
                                           "open database file")),
        qPrintable(log.text()));
    // The directory in the database's place is left as it is, and nothing is set aside.
    QVERIFY(QFileInfo(path).isDir());
    QVERIFY(!QFile::exists(store->files().setAside()));
}

QTEST_GUILESS_MAIN(MailStoreOpeningTest)
#include "tst_mail_store_opening.moc"
