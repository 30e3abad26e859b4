// Local mail store benchmark: saveMessages of a seeded corpus in batches, and reading a 30-row page at
// the newest and at a deep offset, through SqliteMailLocalStore and through the same SQL as bare sqlite3
// calls. Prints a table with the ratios. Usage: store_bench [messages=100000] [batch=1000]

#include "foundation/storage/iso_date_time.h"
#include "mail/store/sqlite/mail_store_schema.h"
#include "mail/store/sqlite/sqlite_database.h"
#include "mail/store/sqlite/sqlite_mail_local_store.h"
#include "store_corpus.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace {

// Insert used by bareSave; OR REPLACE lets a conflicting row overwrite the old one. The sixteen
// placeholders are bound by position in bareSave, so the column list and the bind indexes must
// change together.
constexpr const char *kInsert =
    "INSERT OR REPLACE INTO messages (account_id, folder_path, uid, message_id, subject, sender_name, "
    "sender_email, preview, received_at, is_seen, is_flagged, has_attachments, body_text, body_html, "
    "updated_at, "
    "recipients) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// Page query for barePage: rows without received_at sort by updated_at, and uid DESC breaks ties.
// LIMIT and OFFSET are bound as the third and fourth parameters.
constexpr const char *kPage =
    "SELECT account_id, folder_path, uid, message_id, subject, sender_name, sender_email, preview, "
    "received_at, "
    "is_seen, is_flagged, has_attachments, body_text, body_html, updated_at, recipients FROM messages "
    "WHERE account_id = ? AND folder_path = ? ORDER BY COALESCE(received_at, updated_at) DESC, uid DESC "
    "LIMIT ? OFFSET ?";

// Blocks until a coroutine task finishes by running a local event loop. The wrapper awaits the
// task, stores its value or exception, then quits the loop. If the task finished at once, done is
// already true and exec is skipped, because a quit issued before exec would leave exec waiting
// forever.
template <typename T> T runSync(QCoro::Task<T> task)
{
    QEventLoop loop;
    std::exception_ptr error;
    std::optional<T> result;
    bool done = false;
    auto wrapper = [&]() -> QCoro::Task<void> {
        try {
            result.emplace(co_await std::move(task));
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    // Kept in a named variable, so the wrapper task lives until this function returns.
    auto running = wrapper();
    if (!done) {
        loop.exec();
    }
    if (error) {
        std::rethrow_exception(error);
    }
    // result is set whenever no exception was caught, so this dereference follows a successful
    // await.
    return std::move(*result);
}

// A void task has no value to store, so it is wrapped in a task returning true and handed to the
// template, keeping a single loop implementation.
void runSync(QCoro::Task<void> task)
{
    auto wrapped = [](QCoro::Task<void> inner) -> QCoro::Task<bool> {
        co_await std::move(inner);
        co_return true;
    };
    runSync(wrapped(std::move(task)));
}

// Upper median: for an even count it takes the higher middle value, so {1,2,3,4} gives 3; empty
// input gives 0. values is taken by value, so sorting leaves the caller's vector untouched.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Wall time of work in milliseconds from the timer's nanosecond count: 2500000 ns gives 2.5.
double timeMs(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// --- bare sqlite3 -------------------------------------------------------------------------------------

void check(int rc, sqlite3 *db)
{
    // SQLITE_DONE and SQLITE_ROW are normal step results. Any other non-OK code prints sqlite's
    // message and exits the process.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite3: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

void bindText(sqlite3_stmt *statement, int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes sqlite copy the bytes. This is needed because utf8 is destroyed when
    // the function returns, before the statement runs.
    sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// An empty optional becomes SQL NULL rather than an empty string, so a missing body or Message-ID
// stays distinct from an empty one.
void bindOptional(sqlite3_stmt *statement, int index, const std::optional<QString> &text)
{
    if (text) {
        bindText(statement, index, *text);
    } else {
        sqlite3_bind_null(statement, index);
    }
}

// Each batch goes in one IMMEDIATE transaction, which takes the write lock up front. The statement
// is prepared once per batch and reset between rows.
void bareSave(sqlite3 *db, const QList<CachedMailMessage> &batch)
{
    check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
    sqlite3_stmt *statement = nullptr;
    check(sqlite3_prepare_v2(db, kInsert, -1, &statement, nullptr), db);
    for (const CachedMailMessage &m : batch) {
        bindText(statement, 1, m.accountId);
        bindText(statement, 2, m.folderPath);
        sqlite3_bind_int64(statement, 3, m.uid);
        bindOptional(statement, 4, m.messageId);
        bindText(statement, 5, m.subject);
        bindText(statement, 6, m.senderName);
        bindText(statement, 7, m.senderEmail);
        bindText(statement, 8, m.preview);
        // Dates are written as IsoDateTime text in local time. A missing received time binds NULL,
        // which the page query's COALESCE replaces with updated_at.
        bindOptional(statement, 9,
                     m.receivedAt ? std::optional(IsoDateTime::format(m.receivedAt->toLocalTime()))
                                  : std::nullopt);
        sqlite3_bind_int(statement, 10, m.isSeen ? 1 : 0);
        sqlite3_bind_int(statement, 11, m.isFlagged ? 1 : 0);
        sqlite3_bind_int(statement, 12, m.hasAttachments ? 1 : 0);
        bindOptional(statement, 13, m.bodyText);
        bindOptional(statement, 14, m.bodyHtml);
        bindText(statement, 15, IsoDateTime::format(m.updatedAt.toLocalTime()));
        bindText(statement, 16, m.recipients);
        check(sqlite3_step(statement), db);
        // reset returns the statement to its start so the next row can step it; every parameter is
        // rebound each round, so none carries over.
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
}

// Builds the string from the column's UTF-8 bytes using the column's byte length, so no terminator
// is relied on.
QString columnText(sqlite3_stmt *statement, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                             sqlite3_column_bytes(statement, column));
}

// Reads one 30-row INBOX page at offset and decodes each column into the same fields bareSave
// wrote, so the timing includes building the records.
QList<CachedMailMessage> barePage(sqlite3 *db, const QString &account, qint64 offset)
{
    sqlite3_stmt *statement = nullptr;
    check(sqlite3_prepare_v2(db, kPage, -1, &statement, nullptr), db);
    bindText(statement, 1, account);
    bindText(statement, 2, QStringLiteral("INBOX"));
    sqlite3_bind_int64(statement, 3, 30);
    sqlite3_bind_int64(statement, 4, offset);
    QList<CachedMailMessage> page;
    // Stops at the first result that isn't a row, so both DONE and an error end the page.
    while (sqlite3_step(statement) == SQLITE_ROW) {
        CachedMailMessage m;
        m.accountId = columnText(statement, 0);
        m.folderPath = columnText(statement, 1);
        m.uid = sqlite3_column_int64(statement, 2);
        m.messageId = columnText(statement, 3);
        m.subject = columnText(statement, 4);
        m.senderName = columnText(statement, 5);
        m.senderEmail = columnText(statement, 6);
        m.preview = columnText(statement, 7);
        m.receivedAt = IsoDateTime::parse(columnText(statement, 8));
        m.isSeen = sqlite3_column_int(statement, 9) == 1;
        m.isFlagged = sqlite3_column_int(statement, 10) == 1;
        m.hasAttachments = sqlite3_column_int(statement, 11) == 1;
        // NULL columns leave the optional bodies empty, keeping the NULL-versus-empty distinction
        // that bareSave wrote.
        if (sqlite3_column_type(statement, 12) != SQLITE_NULL) {
            m.bodyText = columnText(statement, 12);
        }
        if (sqlite3_column_type(statement, 13) != SQLITE_NULL) {
            m.bodyHtml = columnText(statement, 13);
        }
        // An unparsable or empty updated_at becomes a default QDateTime.
        m.updatedAt = IsoDateTime::parse(columnText(statement, 14)).value_or(QDateTime());
        m.recipients = columnText(statement, 15);
        page.append(m);
    }
    sqlite3_finalize(statement);
    return page;
}

// The store's sync-state lookup as bare calls, for a folder that has none.
void bareSyncState(sqlite3 *db, const QString &account)
{
    sqlite3_stmt *statement = nullptr;
    check(sqlite3_prepare_v2(db,
                             "SELECT account_id, folder_path, last_uid, uid_validity, uid_next, "
                             "highest_mod_sequence, message_count, last_synced_at FROM sync_states "
                             "WHERE account_id = ? AND folder_path = ? LIMIT 1",
                             -1, &statement, nullptr),
          db);
    const QByteArray id = account.toUtf8();
    sqlite3_bind_text(statement, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 2, "INBOX", -1, SQLITE_STATIC);
    // Matching rows are stepped over and discarded; only the cost of the lookup matters here.
    while (sqlite3_step(statement) == SQLITE_ROW) {
    }
    sqlite3_finalize(statement);
}

// One line of the result table: an operation label and its time through the store and through bare
// sqlite3, in the unit the label names.
struct Row {
    const char *operation;
    double store;
    double bare;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    StoreCorpus::Settings settings;
    if (argc > 1) {
        // The first argument replaces the message count; toInt yields 0 for text that isn't a
        // number.
        settings.messages = QByteArray(argv[1]).toInt();
    }
    // The second argument sets the batch size for both save loops, 1000 when absent.
    const int batchSize = argc > 2 ? QByteArray(argv[2]).toInt() : 1000;
    // An odd number of page reads, so median picks a single middle sample rather than the upper of
    // two.
    constexpr int kPageRuns = 101;

    QElapsedTimer corpusTimer;
    corpusTimer.start();
    const QList<CachedMailMessage> corpus = StoreCorpus::generate(settings);
    qint64 inbox = 0;
    qint64 bodyBytes = 0;
    for (const auto &m : corpus) {
        inbox += m.folderPath == QLatin1String("INBOX") ? 1 : 0;
        // QString sizes count UTF-16 code units, which is why the print below multiplies by 2 to
        // report megabytes.
        bodyBytes += (m.bodyText ? m.bodyText->size() : 0) + (m.bodyHtml ? m.bodyHtml->size() : 0);
    }
    std::printf("corpus: %d messages (%lld in INBOX, %.1f MB of body text), seed %u, generated in %lld ms\n",
                settings.messages, static_cast<long long>(inbox), double(bodyBytes) * 2 / 1e6, settings.seed,
                static_cast<long long>(corpusTimer.elapsed()));
    // The deep page starts 90% of the way into INBOX: 80000 INBOX rows give offset 72000, so
    // OFFSET skips most of the folder.
    const qint64 deepOffset = inbox * 9 / 10;

    QTemporaryDir dir;
    std::vector<Row> rows;

    // Through the store (its own threads, one transaction per batch).
    SqliteMailLocalStore store(dir.path() + QStringLiteral("/store"));
    // initialize is awaited before the timer starts, so schema setup isn't counted in the save
    // time.
    runSync(store.initialize());
    // Each batch is awaited before the next starts; mid clamps the final batch to the remainder.
    const double storeSave = timeMs([&] {
        for (qsizetype i = 0; i < corpus.size(); i += batchSize) {
            runSync(store.saveMessages(corpus.mid(i, batchSize)));
        }
    });
    // The same SQL through bare sqlite3 calls, same PRAGMAs and schema, values bound straight from fields.
    const QString barePath = dir.path() + QStringLiteral("/bare.sqlite");
    {
        // The schema is created through MailStoreSchema in its own scope, so that handle is gone
        // before the raw sqlite3 connection opens the file.
        auto schema = SqliteDatabase::open(barePath, SqliteDatabase::Mode::ReadWriteCreate);
        MailStoreSchema::configure(*schema);
        MailStoreSchema::prepare(*schema);
    }
    sqlite3 *bare = nullptr;
    // Opened without SQLITE_OPEN_CREATE, so the file must already exist from the schema step
    // above.
    check(sqlite3_open_v2(barePath.toUtf8().constData(), &bare, SQLITE_OPEN_READWRITE, nullptr), bare);
    // foreign_keys and synchronous apply per connection, so the raw handle sets them itself; WAL
    // mode is also stored in the database file.
    for (const char *pragma :
         {"PRAGMA foreign_keys = ON", "PRAGMA journal_mode = WAL", "PRAGMA synchronous = NORMAL"}) {
        check(sqlite3_exec(bare, pragma, nullptr, nullptr, nullptr), bare);
    }
    const double bareSaveMs = timeMs([&] {
        for (qsizetype i = 0; i < corpus.size(); i += batchSize) {
            bareSave(bare, corpus.mid(i, batchSize));
        }
    });
    // Page reads, the two sides taking turns so that the machine's load weighs on both alike. The store's
    // reads are timed inside one running event loop, as the application awaits them (each read is a hop
    // to the store's reader thread and back).
    std::vector<double> storeNewest, storeDeep, bareNewest, bareDeep, storeLookup, bareLookup;
    auto timePages = [&]() -> QCoro::Task<void> {
        const QString account = settings.accountId;
        const QString folder = QStringLiteral("INBOX");
        const qint64 limit = 30;
        // Offset 0 is the first page; limit matches the 30 rows barePage binds.
        const qint64 newest = 0;
        for (int run = 0; run < kPageRuns; ++run) {
            QElapsedTimer timer;
            timer.start();
            // The page is discarded; only the elapsed time is kept.
            co_await store.readMessages(account, folder, limit, newest);
            storeNewest.push_back(double(timer.nsecsElapsed()) / 1e6);
            bareNewest.push_back(timeMs([&] { barePage(bare, account, newest); }));
            timer.restart();
            co_await store.readMessages(account, folder, limit, deepOffset);
            storeDeep.push_back(double(timer.nsecsElapsed()) / 1e6);
            bareDeep.push_back(timeMs([&] { barePage(bare, account, deepOffset); }));
            // The cost of the hand-over alone: a lookup that finds nothing, through the same reader thread.
            timer.restart();
            // Neither database has a sync state for this folder, so both sides return nothing.
            co_await store.readSyncState(account, folder);
            storeLookup.push_back(double(timer.nsecsElapsed()) / 1e6);
            bareLookup.push_back(timeMs([&] { bareSyncState(bare, account); }));
        }
    };
    runSync(timePages());
    // Closed only after runSync returns, because the timing coroutine uses bare until its last
    // run.
    sqlite3_close_v2(bare);

    rows.push_back({"saveMessages, all batches (ms)", storeSave, bareSaveMs});
    rows.push_back({"30-row page, newest (median ms)", median(storeNewest), median(bareNewest)});
    rows.push_back({"30-row page, deep offset (median ms)", median(storeDeep), median(bareDeep)});

    std::printf("batches of %d rows; deep offset %lld; %d page reads each\n\n", batchSize,
                static_cast<long long>(deepOffset), kPageRuns);
    std::printf("%-40s %12s %12s %8s\n", "operation", "store", "bare sqlite", "ratio");
    for (const Row &row : rows) {
        // The ratio is store over bare: 13 ms against 10 ms prints 1.30x. A zero bare time prints
        // 0.00x instead of dividing by zero.
        std::printf("%-40s %12.2f %12.2f %7.2fx\n", row.operation, row.store, row.bare,
                    row.bare > 0 ? row.store / row.bare : 0.0);
    }
    std::printf("\n");
    // storeSave is in ms, so dividing by storeSave/1000 gives rows per second: 100000 rows in 4000
    // ms gives 25000.
    std::printf("rows per second through the store: %.0f\n", double(corpus.size()) / (storeSave / 1000.0));
    std::printf("a read that finds nothing (a sync state): store %.3f ms, bare sqlite %.3f ms\n",
                median(storeLookup), median(bareLookup));
    // The same figures for the combined table of scripts/bench.
    for (const Row &row : rows) {
        // Pipe-separated TABLE lines repeat each row with the message count, the bare time as
        // baseline, the ratio and a fixed "<= 1.3x" column.
        std::printf("TABLE|store %d msgs: %s|%.2f|%.2f (bare sqlite)|%.2fx|<= 1.3x\n", settings.messages,
                    row.operation, row.store, row.bare, row.bare > 0 ? row.store / row.bare : 0.0);
    }
    // The lookup row ends in "-" instead of a bound; the same zero guard keeps its ratio finite.
    std::printf("TABLE|store: a read that finds nothing (median ms)|%.3f|%.3f (bare sqlite)|%.2fx|-\n",
                median(storeLookup), median(bareLookup),
                median(bareLookup) > 0 ? median(storeLookup) / median(bareLookup) : 0.0);
    return 0;
}
