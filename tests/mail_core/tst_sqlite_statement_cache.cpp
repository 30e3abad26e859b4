// Reused prepared statements of one SQLite connection: a statement comes back reset with its bindings
// cleared, a statement left half-stepped holds no lock, the same text can be in use twice, the cache
// stays bounded, a schema change is picked up, and closing the connection finalizes what is kept.
#include "mail/store/sqlite/sqlite_database.h"

#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

namespace {

// Walks SQLite's list of statements prepared on this connection. Statements kept by the cache are
// counted too, so the number shows what the cache holds.
int openStatements(SqliteDatabase &db)
{
    int count = 0;
    for (sqlite3_stmt *s = sqlite3_next_stmt(db.handle(), nullptr); s; s = sqlite3_next_stmt(db.handle(), s))
        ++count;
    return count;
}

} // namespace

class SqliteStatementCacheTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SqliteDatabase> m_db;

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_db = SqliteDatabase::open(m_dir->filePath(QStringLiteral("cache.sqlite")),
                                    SqliteDatabase::Mode::ReadWriteCreate);
        // WAL mode is set so that halfSteppedStatementHoldsNoLock can truncate the write-ahead log
        // with a checkpoint.
        m_db->exec("PRAGMA journal_mode = WAL");
        m_db->exec("CREATE TABLE t (k TEXT, v TEXT)");
        m_db->exec("INSERT INTO t VALUES ('a', '1'), ('b', '2'), ('c', '3')");
    }
    void cleanup()
    {
        m_db.reset();
        m_dir.reset();
    }

    void reusedStatementStartsClean()
    {
        // '? IS NULL' is true only while the second parameter is NULL, and then the query matches
        // every row.
        const char *sql = "SELECT COUNT(*) FROM t WHERE k = ? OR ? IS NULL";
        {
            SqliteStatement first = m_db->prepare(sql);
            first.bindText(1, QStringLiteral("a"));
            first.bindText(2, QStringLiteral("x"));
            QVERIFY(first.step());
            // Binding 'x' as the second parameter limits the count to key a.
            QCOMPARE(first.columnInt64(0), 1);
        }
        // The count is taken after first has been given back to the cache.
        const int compiled = openStatements(*m_db);
        {
            // The kept statement again: its earlier values are gone, so the second parameter is NULL.
            SqliteStatement second = m_db->prepare(sql);
            // No new statement was compiled, so the kept statement was reused.
            QCOMPARE(openStatements(*m_db), compiled);
            second.bindText(1, QStringLiteral("b"));
            QVERIFY(second.step());
            // All three rows match, which shows that the earlier binding of the second parameter
            // was cleared.
            QCOMPARE(second.columnInt64(0), 3);
        }
    }

    void halfSteppedStatementHoldsNoLock()
    {
        {
            SqliteStatement rows = m_db->prepare("SELECT k FROM t ORDER BY k");
            QVERIFY(rows.step());
            QCOMPARE(rows.columnText(0), QStringLiteral("a"));
        } // given back in the middle of its rows
        // Autocommit still being on means no transaction stayed open after the statement was given
        // back in the middle of its rows.
        QVERIFY(sqlite3_get_autocommit(m_db->handle()));
        // A table with a running statement on it could not be dropped, nor the journal truncated.
        m_db->exec("DROP TABLE t");
        QCOMPARE(
            sqlite3_wal_checkpoint_v2(m_db->handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr),
            SQLITE_OK);
    }

    void sameTextTwiceAtOnce()
    {
        const char *sql = "SELECT v FROM t WHERE k = ?";
        SqliteStatement outer = m_db->prepare(sql);
        outer.bindText(1, QStringLiteral("a"));
        QVERIFY(outer.step());
        {
            // outer is still stepping over this same text, so inner must be a separate statement,
            // or outer's current row would change.
            SqliteStatement inner = m_db->prepare(sql);
            inner.bindText(1, QStringLiteral("c"));
            QVERIFY(inner.step());
            QCOMPARE(inner.columnText(0), QStringLiteral("3"));
        }
        // outer still holds its own row, and key a has no further rows.
        QCOMPARE(outer.columnText(0), QStringLiteral("1"));
        QVERIFY(!outer.step());
    }

    void keepsAtMostTheLimit()
    {
        const int limit = int(SqliteStatementCache::kLimit);
        // Preparing 20 more distinct texts than the limit must leave exactly kLimit compiled
        // statements on the connection.
        for (int i = 0; i < limit + 20; ++i) {
            const std::string sql = "SELECT " + std::to_string(i) + " FROM t";
            SqliteStatement statement = m_db->prepare(sql.c_str());
            QVERIFY(statement.step());
            QCOMPARE(statement.columnInt64(0), i);
        }
        QCOMPARE(openStatements(*m_db), limit);
    }

    void schemaChangeIsPickedUp()
    {
        const char *sql = "SELECT * FROM t WHERE k = 'a'";
        {
            SqliteStatement before = m_db->prepare(sql);
            QVERIFY(before.step());
            QCOMPARE(before.columnCount(), 2);
        }
        // Adding a column changes the schema under the statement kept for this text.
        m_db->exec("ALTER TABLE t ADD COLUMN extra TEXT DEFAULT 'new'");
        SqliteStatement after = m_db->prepare(sql);
        QVERIFY(after.step());
        // The same text now yields three columns, the new one holding its default value.
        QCOMPARE(after.columnCount(), 3);
        QCOMPARE(after.columnText(2), QStringLiteral("new"));
    }

    void failedStatementIsUsableAgain()
    {
        m_db->exec("CREATE UNIQUE INDEX t_k ON t(k)");
        const char *sql = "INSERT INTO t (k, v) VALUES (?, ?)";
        {
            SqliteStatement duplicate = m_db->prepare(sql);
            duplicate.bindText(1, QStringLiteral("a"));
            duplicate.bindText(2, QStringLiteral("again"));
            // The unique index on k makes this insert fail, so run throws.
            QVERIFY_THROWS_EXCEPTION(std::exception, duplicate.run());
        }
        // The same text prepared after the failure binds and runs normally.
        SqliteStatement fresh = m_db->prepare(sql);
        fresh.bindText(1, QStringLiteral("d"));
        fresh.bindText(2, QStringLiteral("4"));
        fresh.run();
        // The three original rows plus d make four.
        QCOMPARE(m_db->queryInteger("SELECT COUNT(*) FROM t"), 4);
    }
};

QTEST_GUILESS_MAIN(SqliteStatementCacheTest)
#include "tst_sqlite_statement_cache.moc"
