// The local mail store's operations against a real SQLite file: saving and reading every record,
// ordering and paging, clearing by folder, account and set of accounts, shared opening, and
// a write that hits a full database.

#include "log_capture.h"
#include "mail/store/records/mail_record_format_error.h"
#include "mail/store/sqlite/cached_message_row.h"
#include "mail/store/sqlite/mail_store_exception.h"
#include "mail/store/sqlite/mail_store_sql.h"
#include "mail/store/sqlite/sqlite_database.h"
#include "mail/store/sqlite/sqlite_mail_local_store.h"
#include "mail/store/sqlite/sqlite_statement.h"
#include "mailbox/mail_error_text.h"
#include "store_test_data.h"
#include "support/run_task.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

using namespace StoreTestData;

namespace {
// Exercises SqliteMailLocalStore against a real SQLite file in a fresh temporary directory for
// each test slot, driving every coroutine task to completion with TestTask::run. Results are
// checked through the store's own readers, or by opening a separate connection to
// files().database() and querying tables directly. init builds a new directory and store before
// each slot, and cleanup tears them down afterwards, so no test sees another test's rows. A, B and
// Inbox are the accounts and folder most tests share, and the records come from the StoreTestData
// builders.
const QString A = QStringLiteral("a@example.org");
const QString B = QStringLiteral("b@example.org");
const QString Inbox = QStringLiteral("INBOX");

// Keeps the order in which the store returned the messages, so ordering checks can compare plain
// uid lists.
QList<qint64> uidsOf(const QList<CachedMailMessage> &messages)
{
    QList<qint64> uids;
    for (const auto &m : messages) {
        uids.append(m.uid);
    }
    return uids;
}

// Opens its own read-write connection, outside the store, and returns the single integer the query
// yields. The connection ends when db goes out of scope at return.
qint64 count(const QString &path, const char *sql)
{
    auto db = SqliteDatabase::open(path, SqliteDatabase::Mode::ReadWrite);
    return db->queryInteger(sql);
}
} // namespace

// QtTest runs each private slot with init before it and cleanup after it, so m_store always starts
// over an empty database in m_dir.
class MailStoreOperationsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void foldersInboxFirstThenByName();
    void saveFoldersReplacesWholeRow();
    void messagesNewestFirstWithPaging();
    void readMessageAndDelete();
    void readMessagesInUidRangeIsBounded();
    void saveMessagesReplacesWholeRowAndIgnoresEmpty();
    void syncStateRoundTrip();
    void clearFolderKeepsOtherFolders();
    void clearAccountExactIdOnly();
    void keepOnlyAccountsIgnoresCase();
    void keepOnlyAccountsWithNoneEmptiesAll();
    void keepOnlyAccountsCleansEachTableOnItsOwn();
    void clearAll();
    void pendingOperationStoredAsColumns();
    void concurrentInitializeOpensOnce();
    void hostileTextIsStoredLiterally();
    void fullDatabaseRollsBackTheWholeBatch();
    void readsProceedWhileAWriteIsOpen();
    void messageRowsReadLikeTheirMap_data();
    void storedMessageRowIsTheRecordMap();
    void messageRowsReadLikeTheirMap();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SqliteMailLocalStore> m_store;
};

void MailStoreOperationsTest::init()
{
    // A new directory for every slot gives each test an empty database file.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_store = createMailLocalStore(m_dir->path());
}

void MailStoreOperationsTest::cleanup()
{
    // The store is reset first so its connections close before the directory and its files are
    // removed.
    m_store.reset();
    m_dir.reset();
}

void MailStoreOperationsTest::foldersInboxFirstThenByName()
{
    // Account A's folders are saved out of order, together with an INBOX for account B. The read
    // must return only A's four folders.
    TestTask::run(m_store->saveFolders({folder(A, QStringLiteral("Work"), QStringLiteral("work")),
                                        folder(A, QStringLiteral("Archive"), QStringLiteral("Archive")),
                                        folder(A, QStringLiteral("inbox"), QStringLiteral("Inbox")),
                                        folder(A, QStringLiteral("Banking"), QStringLiteral("banking")),
                                        folder(B, QStringLiteral("INBOX"), QStringLiteral("Inbox"))}));
    const auto folders = TestTask::run(m_store->readFolders(A));
    QStringList paths;
    for (const auto &f : folders) {
        paths.append(f.path);
    }
    // The lowercase 'inbox' path still comes first, and the other paths follow in sorted order.
    QCOMPARE(paths, QStringList({"inbox", "Archive", "Banking", "Work"}));
    // Beyond the order, the second folder must come back equal to the saved record in every field.
    QCOMPARE(folders[1], folder(A, QStringLiteral("Archive"), QStringLiteral("Archive")));
    // An account with no folders yields an empty list, not an error.
    QVERIFY(TestTask::run(m_store->readFolders(QStringLiteral("nobody@example.org"))).isEmpty());
}

void MailStoreOperationsTest::saveFoldersReplacesWholeRow()
{
    auto f = folder(A, Inbox, QStringLiteral("Inbox"));
    TestTask::run(m_store->saveFolders({f}));
    // The second save clears specialUse and zeroes unreadCount. If saving merged into the existing
    // row instead of replacing it, the old values would survive and the final comparison would
    // fail.
    f.specialUse.reset();
    f.unreadCount = 0;
    TestTask::run(m_store->saveFolders({f}));
    const auto folders = TestTask::run(m_store->readFolders(A));
    // Saving the same folder twice leaves a single row.
    QCOMPARE(folders.size(), 1);
    QCOMPARE(folders[0], f);
}

void MailStoreOperationsTest::messagesNewestFirstWithPaging()
{
    // Order: COALESCE(received_at, updated_at) DESC, then uid DESC.
    auto noDate = message(A, Inbox, 4);
    // Uid 4 has no received time, so its updatedAt is used in its place. That value is later than
    // every received time here, so uid 4 sorts first.
    noDate.updatedAt = at(QStringLiteral("2026-02-01T00:00:00.000"));
    TestTask::run(
        m_store->saveMessages({message(A, Inbox, 1, QStringLiteral("2026-01-01T10:00:00.000")),
                               message(A, Inbox, 2, QStringLiteral("2026-01-03T10:00:00.000")),
                               message(A, Inbox, 3, QStringLiteral("2026-01-03T10:00:00.000")), noDate,
                               message(A, QStringLiteral("Sent"), 9, QStringLiteral("2026-05-01")),
                               message(B, Inbox, 8, QStringLiteral("2026-05-01"))}));
    // Uids 2 and 3 share a received time, so the uid tie-break puts 3 before 2. The Sent message
    // and B's message are excluded, which leaves 4, 3, 2, 1.
    QCOMPARE(uidsOf(TestTask::run(m_store->readMessages(A, Inbox, 30))), QList<qint64>({4, 3, 2, 1}));
    // A limit of 2 with offset 1 skips uid 4 and takes the next two rows of the same order.
    QCOMPARE(uidsOf(TestTask::run(m_store->readMessages(A, Inbox, 2, 1))), QList<qint64>({3, 2}));
    // An offset of 4 equals the number of matching rows, so the page is empty.
    QVERIFY(TestTask::run(m_store->readMessages(A, Inbox, 30, 4)).isEmpty());
    const auto all = TestTask::run(m_store->readMessages(A, Inbox, 30));
    // The oldest row comes last and is compared as a whole record, so every field must survive the
    // round trip.
    QCOMPARE(all.last(), message(A, Inbox, 1, QStringLiteral("2026-01-01T10:00:00.000")));
}

void MailStoreOperationsTest::readMessageAndDelete()
{
    const auto m = message(A, Inbox, 7, QStringLiteral("2026-01-01T10:00:00.000"));
    // The same uid 7 in another folder checks that lookups and deletes key on account, folder and
    // uid together.
    TestTask::run(m_store->saveMessages({m, message(A, QStringLiteral("Other"), 7)}));
    QCOMPARE(TestTask::run(m_store->readMessage(A, Inbox, 7)), std::optional(m));
    // A uid that was never stored and a different account both give an empty optional.
    QVERIFY(!TestTask::run(m_store->readMessage(A, Inbox, 8)));
    QVERIFY(!TestTask::run(m_store->readMessage(B, Inbox, 7)));
    TestTask::run(m_store->deleteMessage(A, Inbox, 7));
    QVERIFY(!TestTask::run(m_store->readMessage(A, Inbox, 7)));
    // Deleting from Inbox left the Other folder's uid 7 untouched.
    QVERIFY(TestTask::run(m_store->readMessage(A, QStringLiteral("Other"), 7)));
}

void MailStoreOperationsTest::readMessagesInUidRangeIsBounded()
{
    // Uid 5 exists only in another folder and in another account, so it must not appear in a range
    // over A's Inbox.
    TestTask::run(m_store->saveMessages({message(A, Inbox, 3), message(A, Inbox, 4), message(A, Inbox, 9),
                                         message(A, QStringLiteral("Other"), 5), message(B, Inbox, 5)}));
    QList<qint64> uids;
    for (const auto &row : TestTask::run(m_store->readMessagesInUidRange(A, Inbox, 4, 9)))
        uids << row.uid;
    // The list is sorted because this test checks which uids are returned, not their order.
    std::sort(uids.begin(), uids.end());
    // Both bounds are inclusive: 4 and 9 come back, and 3 lies below the range.
    QCOMPARE(uids, (QList<qint64>{4, 9}));
    // No uid of A's Inbox falls between 5 and 8, so the result is empty even though uid 5 exists
    // elsewhere.
    QVERIFY(TestTask::run(m_store->readMessagesInUidRange(A, Inbox, 5, 8)).isEmpty());
}

void MailStoreOperationsTest::saveMessagesReplacesWholeRowAndIgnoresEmpty()
{
    auto m = message(A, Inbox, 5);
    TestTask::run(m_store->saveMessages({m}));
    // After the body text is reset and the subject is emptied, the resave must overwrite the
    // stored values rather than keep the old ones.
    m.bodyText.reset();
    m.subject = QString();
    TestTask::run(m_store->saveMessages({m}));
    QCOMPARE(TestTask::run(m_store->readMessage(A, Inbox, 5)), std::optional(m));
    // An empty batch is accepted and changes nothing, so one message remains.
    TestTask::run(m_store->saveMessages({}));
    QCOMPARE(TestTask::run(m_store->readMessages(A, Inbox, 30)).size(), 1);
}

void MailStoreOperationsTest::syncStateRoundTrip()
{
    // Before any save, the folder has no sync state.
    QVERIFY(!TestTask::run(m_store->readSyncState(A, Inbox)));
    const auto s = syncState(A, Inbox, 120);
    TestTask::run(m_store->saveSyncState(s));
    QCOMPARE(TestTask::run(m_store->readSyncState(A, Inbox)), std::optional(s));
    // A state with only its key fields set replaces the full one, and the read must return it as
    // it is, not the earlier values.
    MailSyncState bare;
    bare.accountId = A;
    bare.folderPath = Inbox;
    TestTask::run(m_store->saveSyncState(bare));
    QCOMPARE(TestTask::run(m_store->readSyncState(A, Inbox)), std::optional(bare));
}

void MailStoreOperationsTest::clearFolderKeepsOtherFolders()
{
    TestTask::run(m_store->saveMessages({message(A, Inbox, 1), message(A, Inbox, 2),
                                         message(A, QStringLiteral("Sent"), 1), message(B, Inbox, 1)}));
    // A's Inbox and Sent each get a sync state, so the test can show that clearing one folder
    // leaves the other's state in place.
    TestTask::run(m_store->saveSyncState(syncState(A, Inbox, 2)));
    TestTask::run(m_store->saveSyncState(syncState(A, QStringLiteral("Sent"), 1)));
    // Clearing A's Inbox must remove both its messages and its sync state, while A's Sent and B's
    // Inbox keep their rows.
    TestTask::run(m_store->clearFolder(A, Inbox));
    QVERIFY(TestTask::run(m_store->readMessages(A, Inbox, 30)).isEmpty());
    QVERIFY(!TestTask::run(m_store->readSyncState(A, Inbox)));
    QCOMPARE(TestTask::run(m_store->readMessages(A, QStringLiteral("Sent"), 30)).size(), 1);
    QVERIFY(TestTask::run(m_store->readSyncState(A, QStringLiteral("Sent"))));
    QCOMPARE(TestTask::run(m_store->readMessages(B, Inbox, 30)).size(), 1);
}

void MailStoreOperationsTest::clearAccountExactIdOnly()
{
    // This id differs from A only in letter case. clearAccount treats it as a separate account,
    // unlike keepOnlyAccounts below.
    const QString upper = QStringLiteral("A@Example.org");
    TestTask::run(m_store->saveFolders(
        {folder(A, Inbox, QStringLiteral("Inbox")), folder(upper, Inbox, QStringLiteral("Inbox"))}));
    TestTask::run(m_store->saveMessages({message(A, Inbox, 1), message(upper, Inbox, 1)}));
    TestTask::run(m_store->saveSyncState(syncState(A, Inbox, 1)));
    TestTask::run(m_store->savePendingOperation(pending(QStringLiteral("p1"), A)));
    TestTask::run(m_store->clearAccount(A));
    QVERIFY(TestTask::run(m_store->readFolders(A)).isEmpty());
    QVERIFY(TestTask::run(m_store->readMessages(A, Inbox, 30)).isEmpty());
    QVERIFY(!TestTask::run(m_store->readSyncState(A, Inbox)));
    // Pending operations are counted directly in the table, and only A had one.
    QCOMPARE(count(m_store->files().database(), "SELECT count(*) FROM pending_actions"), 0);
    // The account that differs only in case keeps its folder and its message.
    QCOMPARE(TestTask::run(m_store->readFolders(upper)).size(), 1);
    QCOMPARE(TestTask::run(m_store->readMessages(upper, Inbox, 30)).size(), 1);
}

void MailStoreOperationsTest::keepOnlyAccountsIgnoresCase()
{
    const QString c = QStringLiteral("c@example.org");
    // Each of the three accounts gets a row in every one of the four tables.
    for (const QString &account : {A, B, c}) {
        TestTask::run(m_store->saveFolders({folder(account, Inbox, QStringLiteral("Inbox"))}));
        TestTask::run(m_store->saveMessages({message(account, Inbox, 1)}));
        TestTask::run(m_store->saveSyncState(syncState(account, Inbox, 1)));
        TestTask::run(m_store->savePendingOperation(pending(QStringLiteral("p-") + account, account)));
    }
    // The kept ids differ from the stored ones only in letter case. The match ignores case, so A
    // and B stay and only c is removed.
    TestTask::run(
        m_store->keepOnlyAccounts({QStringLiteral("A@EXAMPLE.ORG"), QStringLiteral("B@example.ORG")}));
    QCOMPARE(TestTask::run(m_store->readFolders(A)).size(), 1);
    QCOMPARE(TestTask::run(m_store->readMessages(B, Inbox, 30)).size(), 1);
    QVERIFY(TestTask::run(m_store->readFolders(c)).isEmpty());
    QVERIFY(TestTask::run(m_store->readMessages(c, Inbox, 30)).isEmpty());
    QVERIFY(!TestTask::run(m_store->readSyncState(c, Inbox)));
    // Two of the three pending operations remain: A's and B's.
    QCOMPARE(count(m_store->files().database(), "SELECT count(*) FROM pending_actions"), 2);
}

void MailStoreOperationsTest::keepOnlyAccountsWithNoneEmptiesAll()
{
    TestTask::run(m_store->saveFolders({folder(A, Inbox, QStringLiteral("Inbox"))}));
    TestTask::run(m_store->saveMessages({message(A, Inbox, 1)}));
    TestTask::run(m_store->saveSyncState(syncState(A, Inbox, 1)));
    TestTask::run(m_store->savePendingOperation(pending(QStringLiteral("p1"), A)));
    // An empty keep list removes every account's rows, rather than keeping everything.
    TestTask::run(m_store->keepOnlyAccounts({}));
    const QString db = m_store->files().database();
    // Each of the four tables is counted directly to confirm that no rows are left.
    for (const char *sql : {"SELECT count(*) FROM messages", "SELECT count(*) FROM folders",
                            "SELECT count(*) FROM sync_states", "SELECT count(*) FROM pending_actions"}) {
        QCOMPARE(count(db, sql), 0);
    }
}

void MailStoreOperationsTest::clearAll()
{
    TestTask::run(m_store->saveFolders({folder(A, Inbox, QStringLiteral("Inbox"))}));
    TestTask::run(m_store->saveMessages({message(B, Inbox, 1)}));
    TestTask::run(m_store->savePendingOperation(pending(QStringLiteral("p1"), A)));
    // clearAll removes rows whatever their account: A's folder, A's pending operation and B's
    // message.
    TestTask::run(m_store->clearAll());
    QVERIFY(TestTask::run(m_store->readFolders(A)).isEmpty());
    QVERIFY(TestTask::run(m_store->readMessages(B, Inbox, 30)).isEmpty());
    QCOMPARE(count(m_store->files().database(), "SELECT count(*) FROM pending_actions"), 0);
}

void MailStoreOperationsTest::pendingOperationStoredAsColumns()
{
    const auto o = pending(QStringLiteral("op-1"), A);
    TestTask::run(m_store->savePendingOperation(o));
    // A separate connection reads the raw columns, to check that the operation is split into a
    // type column and a JSON payload column.
    auto db = SqliteDatabase::open(m_store->files().database(), SqliteDatabase::Mode::ReadWrite);
    QCOMPARE(db->queryText("SELECT type FROM pending_actions"), QStringLiteral("move"));
    // The payload is kept as JSON text, with the nested object intact.
    QCOMPARE(db->queryText("SELECT payload_json FROM pending_actions"),
             QStringLiteral("{\"target\":\"Archive\",\"nested\":{\"a\":1}}"));
    // Reading back through MailStoreSql on that same connection must return the original
    // operation.
    QCOMPARE(MailStoreSql::readPendingOperations(*db, A), QList<PendingMailOperation>({o}));
}

void MailStoreOperationsTest::concurrentInitializeOpensOnce()
{
    // Two initialize tasks and a read are all created before any of them is run. The store must
    // still open its database once, and the read must succeed on that single opening.
    auto first = m_store->initialize();
    auto second = m_store->initialize();
    auto third = m_store->readFolders(A);
    TestTask::run(std::move(first));
    TestTask::run(std::move(second));
    QVERIFY(TestTask::run(std::move(third)).isEmpty());
    // A further initialize after the first one has completed must not open the database again.
    TestTask::run(m_store->initialize());
    // openCount counts database openings, and all the calls above share one.
    QCOMPARE(m_store->openCount(), 1);
}

void MailStoreOperationsTest::hostileTextIsStoredLiterally()
{
    // Values are bound, never spliced into SQL.
    const QString evil = QStringLiteral("x'); DROP TABLE messages; --");
    // The same text is used as account, folder and subject, so it passes through every key
    // position and a plain column.
    auto m = message(evil, evil, 1);
    m.subject = evil;
    TestTask::run(m_store->saveMessages({m}));
    // Keeping only that account sends the same text through the delete path as well. The message
    // must survive and the messages table must still exist.
    TestTask::run(m_store->keepOnlyAccounts({evil}));
    QCOMPARE(TestTask::run(m_store->readMessage(evil, evil, 1)), std::optional(m));
}

void MailStoreOperationsTest::fullDatabaseRollsBackTheWholeBatch()
{
    // A size limit stands in for a full disk: the batch that does not fit leaves nothing behind, earlier
    // rows of every folder stay, and the store keeps working.
    m_store.reset();
    SqliteMailLocalStore::Options options;
    // The store is rebuilt over the same directory, with its writer capped at 40 pages.
    options.writer.maxPageCount = 40;
    m_store = std::make_unique<SqliteMailLocalStore>(m_dir->path(), options);
    // Two small messages in separate folders are committed before the oversized batch.
    TestTask::run(m_store->saveMessages({message(A, Inbox, 1), message(A, QStringLiteral("Sent"), 2)}));

    QList<CachedMailMessage> big;
    // This gives 300 messages with a 2000-character HTML body each, 600,000 characters of HTML in
    // all. The test expects this batch to exceed the cap.
    for (int uid = 100; uid < 400; ++uid) {
        auto m = message(A, QStringLiteral("Big"), uid);
        m.bodyHtml = QString(2000, QLatin1Char('x'));
        big.append(m);
    }
    // Log output is captured during the failing save so its message can be checked afterwards.
    LogCapture log;
    bool failed = false;
    try {
        TestTask::run(m_store->saveMessages(big));
    } catch (const MailStoreException &e) {
        failed = true;
        // The failure surfaces as a MailStoreException of kind Sql, and MailErrorText has
        // non-empty text for that kind.
        QCOMPARE(e.kind(), MailStoreException::Kind::Sql);
        QVERIFY(!MailErrorText::of(e.kind()).isEmpty());
    }
    // If the catch did not run, the save succeeded, and the test fails here.
    QVERIFY(failed);
    // The logged line names the saveMessages operation and carries SQLite's full-database message.
    QVERIFY2(
        log.text().contains(QStringLiteral("[vontari.mail_core] saveMessages: database or disk is full")),
        qPrintable(log.text()));
    // No message of the failed batch remains, so the whole batch was rolled back rather than kept
    // in part.
    QVERIFY(TestTask::run(m_store->readMessages(A, QStringLiteral("Big"), 1000)).isEmpty());
    QVERIFY(TestTask::run(m_store->readMessage(A, Inbox, 1)));
    QVERIFY(TestTask::run(m_store->readMessage(A, QStringLiteral("Sent"), 2)));
    // A write after the failure succeeds, so the store keeps working.
    TestTask::run(m_store->saveMessages({message(A, Inbox, 3)}));
    QVERIFY(TestTask::run(m_store->readMessage(A, Inbox, 3)));
}

void MailStoreOperationsTest::readsProceedWhileAWriteIsOpen()
{
    // Another connection holds the write lock with uncommitted rows: the store's reads neither wait for
    // it nor see its rows (WAL snapshot).
    TestTask::run(m_store->saveMessages({message(A, Inbox, 1)}));
    // This is a second connection to the same file, outside the store.
    auto other = SqliteDatabase::open(m_store->files().database(), SqliteDatabase::Mode::ReadWrite);
    // BEGIN IMMEDIATE takes the write lock at once, and the insert of uid 2 stays uncommitted.
    other->exec("BEGIN IMMEDIATE");
    other->exec("INSERT INTO messages (account_id, folder_path, uid, updated_at) VALUES "
                "('a@example.org', 'INBOX', 2, '2026-01-01T00:00:00.000')");
    // The store's read returns without waiting for the lock and sees only uid 1.
    QCOMPARE(uidsOf(TestTask::run(m_store->readMessages(A, Inbox, 30))), QList<qint64>({1}));
    QVERIFY(TestTask::run(m_store->readMessage(A, Inbox, 1)));
    other->exec("COMMIT");
    // After the commit, a new read sees both rows.
    QCOMPARE(TestTask::run(m_store->readMessages(A, Inbox, 30)).size(), 2);
}

void MailStoreOperationsTest::messageRowsReadLikeTheirMap_data()
{
    // Values as another program (or an older version) may have left them: SQLite keeps what it is given
    // where the column's affinity cannot convert it.
    QTest::addColumn<QString>("values");
    // unreadable marks rows whose values cannot form a message. For those rows both readers must
    // fail with the same error.
    QTest::addColumn<bool>("unreadable");
    // Every row shares this account and folder. The rest of each string is the uid followed by the
    // remaining columns in the INSERT's column order.
    const QString head = QStringLiteral("'a@x.test', 'INBOX', ");
    QTest::newRow("ordinary") << head + QStringLiteral(
                                            "7, '<m@x>', 'Subject', 'Ana', 'ana@x.test', 'Pre', "
                                            "'2026-01-02T03:04:05.000Z', 1, 0, 1, 'text', '<p>html</p>', "
                                            "'2026-01-02T03:04:05.000Z', 'b@x.test'")
                              << false;
    QTest::newRow("nulls and defaults")
        << head + QStringLiteral("8, NULL, '', '', '', '', NULL, 0, 0, 0, NULL, NULL, '', ''") << false;
    // Dates that do not parse must not make the row unreadable.
    QTest::newRow("unreadable dates")
        << head + QStringLiteral("9, NULL, 's', '', '', '', 'yesterday', 0, 0, 0, "
                                 "NULL, NULL, 'not a date', ''")
        << false;
    // Real numbers in the uid and flag columns still give a readable row. The test requires only
    // that both readers agree on the result.
    QTest::newRow("real values") << head +
                                        QStringLiteral("10.75, NULL, 's', '', '', '', NULL, 1.5, 1.0, 0.25, "
                                                       "NULL, NULL, '', ''")
                                 << false;
    // Blob values in the two body columns must still give a readable row.
    QTest::newRow("blob body") << head +
                                      QStringLiteral("11, NULL, 's', '', '', '', NULL, 0, 0, 0, X'41C3A9', "
                                                     "X'FF', '', ''")
                               << false;
    // Text in a flag column cannot be read as a flag, so this row is expected to fail.
    QTest::newRow("text in a flag") << head + QStringLiteral("12, NULL, 's', '', '', '', NULL, 'yes', 0, 0, "
                                                             "NULL, NULL, '', ''")
                                    << true;
    // A uid stored as text is likewise expected to make the row unreadable.
    QTest::newRow("text as the uid") << head + QStringLiteral("'x12', NULL, 's', '', '', '', NULL, 0, 0, 0, "
                                                              "NULL, NULL, '', ''")
                                     << true;
}

void MailStoreOperationsTest::messageRowsReadLikeTheirMap()
{
    QFETCH(QString, values);
    QFETCH(bool, unreadable);
    // initialize runs first so the messages table exists before the raw insert.
    TestTask::run(m_store->initialize());
    auto db = SqliteDatabase::open(m_store->files().database(), SqliteDatabase::Mode::ReadWrite);
    // Test data only: the literals are written into the statement to get exactly these stored types.
    const QByteArray insert = "INSERT INTO messages (account_id, folder_path, uid, message_id, subject, "
                              "sender_name, sender_email, preview, received_at, is_seen, is_flagged, "
                              "has_attachments, body_text, body_html, updated_at, recipients) VALUES (" +
                              values.toUtf8() + ")";
    // Exactly one row is inserted, so the single step below reads that row.
    db->exec(insert.constData());
    SqliteStatement row = db->prepare(
        "SELECT account_id, folder_path, uid, message_id, subject, sender_name, sender_email, preview, "
        "received_at, is_seen, is_flagged, has_attachments, body_text, body_html, updated_at, recipients "
        "FROM messages");
    QVERIFY(row.step());
    std::optional<CachedMailMessage> fromMap;
    std::optional<CachedMailMessage> direct;
    QString mapError;
    QString directError;
    // Both readers work on the same stepped row: first through its JSON map and fromJson, then
    // through CachedMessageRow::read directly.
    try {
        fromMap = CachedMailMessage::fromJson(row.rowJson());
    } catch (const MailRecordFormatError &e) {
        mapError = QString::fromUtf8(e.what());
    }
    try {
        direct = CachedMessageRow::read(row);
    } catch (const MailRecordFormatError &e) {
        directError = QString::fromUtf8(e.what());
    }
    // Both readers must fail with the same message, or both must succeed with equal records.
    QCOMPARE(directError, mapError);
    QCOMPARE(direct, fromMap);
    // Whether a reader failed must match what the data row expects.
    QCOMPARE(!directError.isEmpty(), unreadable);
}

void MailStoreOperationsTest::storedMessageRowIsTheRecordMap()
{
    // The first record sets every field, including non-ASCII text.
    CachedMailMessage full = message(A, Inbox, 1, QStringLiteral("2026-03-04T05:06:07"));
    full.messageId = QStringLiteral("<id@x.test>");
    full.bodyText = QStringLiteral("Përshëndetje 👋");
    full.bodyHtml = QStringLiteral("<p>Hi</p>");
    full.isSeen = true;
    full.hasAttachments = true;
    full.recipients = QStringLiteral("b@x.test, c@x.test");
    // The second record sets only its key fields.
    CachedMailMessage bare;
    bare.accountId = A;
    bare.folderPath = Inbox;
    bare.uid = 2;
    // The third record has one time in UTC and one at a one-hour offset, so both kinds of time go
    // through the stored form.
    CachedMailMessage utc = message(A, Inbox, 3);
    utc.receivedAt = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    utc.isFlagged = true;
    utc.updatedAt = QDateTime::fromSecsSinceEpoch(1700000001, Qt::OffsetFromUTC, 3600);
    const QList<CachedMailMessage> records{full, bare, utc};
    TestTask::run(m_store->saveMessages(records));

    auto db = SqliteDatabase::open(m_store->files().database(), SqliteDatabase::Mode::ReadWrite);
    // Rows are ordered by uid so they line up with the records, whose uids are 1, 2 and 3.
    SqliteStatement rows = db->prepare(
        "SELECT account_id, folder_path, uid, message_id, subject, sender_name, sender_email, preview, "
        "received_at, is_seen, is_flagged, has_attachments, body_text, body_html, updated_at, recipients "
        "FROM messages ORDER BY uid");
    for (const CachedMailMessage &record : records) {
        QVERIFY(rows.step());
        // The JSON dump of each stored row must match the record's own toJson dump character for
        // character.
        QCOMPARE(QString::fromStdString(rows.rowJson().dump()),
                 QString::fromStdString(record.toJson().dump()));
    }
    // No rows exist beyond the three saved records.
    QVERIFY(!rows.step());
}

void MailStoreOperationsTest::keepOnlyAccountsCleansEachTableOnItsOwn()
{
    const QString c = QStringLiteral("c@example.org");
    TestTask::run(m_store->saveFolders({folder(A, Inbox, QStringLiteral("Inbox"))}));
    TestTask::run(m_store->saveMessages({message(A, Inbox, 1), message(A, Inbox, 2)}));
    TestTask::run(m_store->saveSyncState(syncState(A, Inbox, 2)));
    // The other account left rows in two tables only.
    TestTask::run(m_store->saveFolders({folder(c, Inbox, QStringLiteral("Inbox"))}));
    TestTask::run(m_store->savePendingOperation(pending(QStringLiteral("p-c"), c)));

    // Uppercase A is kept. Account c has no messages or sync state, so the cleanup must work table
    // by table rather than rely on rows existing in every table.
    TestTask::run(m_store->keepOnlyAccounts({A.toUpper()}));
    QCOMPARE(TestTask::run(m_store->readMessages(A, Inbox, 30)).size(), 2);
    QCOMPARE(TestTask::run(m_store->readFolders(A)).size(), 1);
    QVERIFY(TestTask::run(m_store->readSyncState(A, Inbox)));
    QVERIFY(TestTask::run(m_store->readFolders(c)).isEmpty());
    // c's pending operation is gone and A never had one, so the count is zero.
    QCOMPARE(count(m_store->files().database(), "SELECT count(*) FROM pending_actions"), 0);
}

QTEST_GUILESS_MAIN(MailStoreOperationsTest)
#include "tst_mail_store_operations.moc"
