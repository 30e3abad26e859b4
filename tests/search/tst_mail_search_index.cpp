// The cache's full-text index: filled when an older cache is upgraded, kept current as rows are saved,
// replaced and removed, diacritics-insensitive, and safe with any text a user types.
#include "mail/store/sqlite/mail_store_schema.h"
#include "mail/store/sqlite/mail_store_search_sql.h"
#include "mail/store/sqlite/sqlite_database.h"
#include "mail/store/sqlite/sqlite_mail_local_store.h"
#include "mail_core/store_test_data.h"
#include "mailbox/search/cached_mail_search.h"
#include "support/run_task.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace StoreTestData;

namespace {

// Two accounts; the "account contains" row finds B by its domain, so the account match ignores
// case ("CORP" against "corp").
const QString A = QStringLiteral("ana@vontari.test");
const QString B = QStringLiteral("work@corp.test");
const QString Inbox = QStringLiteral("INBOX");

// Builds one cached message whose sender name is "Sender <uid>" and whose address is
// "sender<uid>@example.test", so the from and address cases can single out one row by its uid.
// Flags, preview and HTML are cleared, so only what a caller sets afterwards can match.
CachedMailMessage row(const QString &account, const QString &folder, qint64 uid, const QString &subject,
                      const QString &body, const QString &receivedAt)
{
    CachedMailMessage m = message(account, folder, uid, receivedAt);
    m.subject = subject;
    m.senderName = QStringLiteral("Sender %1").arg(uid);
    m.senderEmail = QStringLiteral("sender%1@example.test").arg(uid);
    m.preview = QString();
    // An empty body becomes no plain body at all rather than empty text. The HTML row relies on
    // this, so its words can come only from bodyHtml.
    m.bodyText = body.isEmpty() ? std::optional<QString>() : std::optional<QString>(body);
    m.bodyHtml = std::nullopt;
    m.isSeen = false;
    m.isFlagged = false;
    m.hasAttachments = false;
    return m;
}

// Four rows: two in A's INBOX, one in A's Archive dated 2025, and one in B's INBOX with only an
// HTML body, all three flags set and a recipients string. "invoice" is in row 2's subject and row
// 3's body, and the accented words exist for the diacritics cases.
QList<CachedMailMessage> seed()
{
    QList<CachedMailMessage> rows;
    rows << row(A, Inbox, 1, QStringLiteral("Përshëndetje nga Tirana"), QStringLiteral("Si jeni?"),
                QStringLiteral("2026-12-01T09:00:00.000"));
    rows << row(A, Inbox, 2, QStringLiteral("Invoice 42"), QStringLiteral("Faturë për dhjetorin"),
                QStringLiteral("2026-12-02T09:00:00.000"));
    rows << row(A, QStringLiteral("Archive"), 3, QStringLiteral("Old report"),
                QStringLiteral("quarterly numbers and the invoice"),
                QStringLiteral("2025-01-05T09:00:00.000"));
    CachedMailMessage html =
        row(B, Inbox, 4, QStringLiteral("Newsletter"), QString(), QStringLiteral("2026-12-03T09:00:00.000"));
    // Tags sit between the words, yet "speciale" and "oferte speciale" find this row, so the index
    // holds the text inside the markup.
    html.bodyHtml = QStringLiteral("<p>Ofertë <b>speciale</b> këtë javë</p>");
    html.isSeen = true;
    html.isFlagged = true;
    html.hasAttachments = true;
    // Only this row has recipients, so the recipients query "boss" can match nothing else.
    html.recipients = QStringLiteral("\"Boss\" <boss@corp.test>");
    rows << html;
    return rows;
}

QStringList found(SqliteMailLocalStore &store, CachedMailQuery query)
{
    QStringList keys;
    for (const CachedMailMessage &m : TestTask::run(store.searchMessages(std::move(query))))
        keys << m.accountId + QLatin1Char('/') + m.folderPath + QLatin1Char('/') + QString::number(m.uid);
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Splits on single spaces and skips empty parts, so "oferte speciale" gives two words that must
// both match, and doubled spaces add no empty word.
CachedMailQuery words(const QString &text)
{
    CachedMailQuery query;
    query.words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return query;
}

} // namespace

// Qt runs each private slot as a test. A slot ending in _data supplies the rows for the slot of
// the same name, and init runs before every test.
class TstMailSearchIndex : public QObject {
    Q_OBJECT

private slots:
    void init();
    void upgradeIndexesTheRowsAlreadyCached();
    void query_data();
    void query();
    void replacedAndRemovedRowsLeaveTheIndex();
    void hostileWordsAreOnlyText_data();
    void hostileWordsAreOnlyText();
    void cachedItemsJoinTheLoadedOnes();

private:
    // Members are destroyed in reverse order, so the store is closed before the temporary
    // directory holding its files is removed.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SqliteMailLocalStore> m_store;
};

// The old store is released before its directory is replaced, so no open store points into a
// deleted directory. Each test starts from a fresh cache holding the four seeded rows.
void TstMailSearchIndex::init()
{
    m_store.reset();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_store = createMailLocalStore(m_dir->path());
    TestTask::run(m_store->saveMessages(seed()));
}

// A cache written by the previous version (no index) is upgraded on opening and finds its old rows.
void TstMailSearchIndex::upgradeIndexesTheRowsAlreadyCached()
{
    // The path is read while the store is still open, because the raw connection below needs it
    // after the store is gone.
    const QString path = m_store->files().database();
    // Closing the store leaves the raw connection as the only writer to the file.
    m_store.reset();
    {
        // The scope closes this connection before the store reopens the file.
        auto db = SqliteDatabase::open(path, SqliteDatabase::Mode::ReadWrite);
        // Dropping the three triggers and the search table and setting user version 3 puts the
        // file back into the shape of a cache with no index. The count below shows that nothing
        // named message_search remains.
        db->exec("DROP TRIGGER messages_search_insert");
        db->exec("DROP TRIGGER messages_search_delete");
        db->exec("DROP TRIGGER messages_search_update");
        db->exec("DROP TABLE message_search");
        db->setUserVersion(3);
        QCOMPARE(db->queryInteger("SELECT count(*) FROM sqlite_master WHERE name LIKE 'message_search%'"), 0);
    }
    // Reopening must rebuild the index from rows already stored; the three searches below can only
    // succeed if that happened.
    m_store = createMailLocalStore(m_dir->path());
    QCOMPARE(found(*m_store, words(QStringLiteral("pershendetje"))), QStringList{A + "/INBOX/1"});
    QCOMPARE(found(*m_store, words(QStringLiteral("fature"))), QStringList{A + "/INBOX/2"});
    QCOMPARE(found(*m_store, words(QStringLiteral("oferte speciale"))), QStringList{B + "/INBOX/4"});
    auto db = SqliteDatabase::open(path, SqliteDatabase::Mode::ReadWrite);
    // The upgrade records user version 4, read here through a separate connection.
    QCOMPARE(db->userVersion(), 4);
    // Rows cached after the upgrade are indexed as they are stored.
    TestTask::run(m_store->saveMessages({row(A, Inbox, 9, QStringLiteral("Mirëmëngjes"), QString(),
                                             QStringLiteral("2026-12-09T09:00:00.000"))}));
    // This row was saved after the upgrade, so it is found only if the insert path indexes new
    // rows.
    QCOMPARE(found(*m_store, words(QStringLiteral("miremengjes"))), QStringList{A + "/INBOX/9"});
}

void TstMailSearchIndex::query_data()
{
    QTest::addColumn<CachedMailQuery>("query");
    QTest::addColumn<QStringList>("keys");
    // Same "account/folder/uid" form that found() builds.
    const QString a1 = A + "/INBOX/1", a2 = A + "/INBOX/2", a3 = A + "/Archive/3", b4 = B + "/INBOX/4";
    // "invo" matches "Invoice" in row 2's subject and "invoice" in row 3's body, so the prefix
    // applies to every column.
    QTest::newRow("word prefix, any column") << words("invo") << QStringList{a2, a3};
    // Row 2 has "invoice" but not "quarterly"; only row 3 has both.
    QTest::newRow("all words must be there") << words("invoice quarterly") << QStringList{a3};
    // The query accents only its first e while the stored subject accents both, so accents must be
    // removed on both sides for this to match.
    QTest::newRow("diacritics both ways") << words("përshendetje") << QStringList{a1};
    QTest::newRow("case") << words("TIRANA") << QStringList{a1};
    // Every sender address ends in example.test; only sender2's tokens appear together in this
    // order, so the row shows the tokens are matched as a phrase.
    QTest::newRow("address tokens as a phrase") << words("sender2@example.test") << QStringList{a2};
    QTest::newRow("html body without plain body") << words("speciale") << QStringList{b4};
    // With no words, every row is returned; the listed order does not matter because query()
    // sorts.
    QTest::newRow("no words: everything") << CachedMailQuery{} << QStringList{a3, a1, a2, b4};
    CachedMailQuery subject;
    subject.subject = QStringLiteral("invoice");
    // Row 3 holds "invoice" only in its body, so a subject-only search leaves it out.
    QTest::newRow("subject column only") << subject << QStringList{a2};
    CachedMailQuery from;
    from.from = QStringLiteral("Sender 3");
    // Every sender name contains "Sender", but only uid 3's also has "3".
    QTest::newRow("from column") << from << QStringList{a3};
    CachedMailQuery to;
    to.recipients = QStringList{QStringLiteral("boss")};
    QTest::newRow("recipients column") << to << QStringList{b4};
    CachedMailQuery unseen = words("invoice");
    unseen.seen = false;
    // row() leaves every row unseen and only the HTML row is marked seen, so both invoice rows
    // remain.
    QTest::newRow("unseen with words") << unseen << QStringList{a2, a3};
    CachedMailQuery flagged;
    flagged.flaggedOnly = true;
    flagged.withAttachments = true;
    // Only the HTML row has both flagged and attachments set.
    QTest::newRow("flagged with attachments") << flagged << QStringList{b4};
    CachedMailQuery folder;
    folder.folderContains = QStringLiteral("arch");
    // "arch" matches "Archive" as a case-insensitive substring.
    QTest::newRow("folder contains") << folder << QStringList{a3};
    CachedMailQuery account;
    account.accountContains = QStringLiteral("CORP");
    QTest::newRow("account contains") << account << QStringList{b4};
    CachedMailQuery dated;
    dated.notBefore = at(QStringLiteral("2026-01-01T00:00:00.000"));
    dated.before = at(QStringLiteral("2026-12-01T00:00:00.000"));
    // A day wider on each side: the exact limit is the search's own rule.
    QTest::newRow("dates, a day wider") << dated << QStringList{a1};
    CachedMailQuery limited = words("invoice");
    limited.limit = 1;
    // Two rows match "invoice"; with a limit of 1 only row 2, the newer one (Dec 2026 against Jan
    // 2025), is returned.
    QTest::newRow("limit") << limited << QStringList{a2};
}

void TstMailSearchIndex::query()
{
    QFETCH(CachedMailQuery, query);
    QFETCH(QStringList, keys);
    // Sorted because found() returns sorted keys.
    std::sort(keys.begin(), keys.end());
    QCOMPARE(found(*m_store, query), keys);
}

void TstMailSearchIndex::replacedAndRemovedRowsLeaveTheIndex()
{
    // A sync stores the row again (INSERT OR REPLACE) with another subject.
    CachedMailMessage changed = seed().at(1);
    changed.subject = QStringLiteral("Receipt 43");
    TestTask::run(m_store->saveMessages({changed}));
    // If the replace had left the old "Invoice 42" entry in the index, this would return two rows.
    QVERIFY(found(*m_store, words("invoice")).size() == 1); // only the archived one's body
    QCOMPARE(found(*m_store, words("receipt")), QStringList{A + "/INBOX/2"});
    // The unchanged body is still found, so the whole replaced row was indexed again, not just the
    // subject.
    QCOMPARE(found(*m_store, words("fature")), QStringList{A + "/INBOX/2"});

    // Each path that removes rows is checked in turn: a single message, a whole folder, and a
    // whole account.
    TestTask::run(m_store->deleteMessage(A, Inbox, 2));
    QVERIFY(found(*m_store, words("receipt")).isEmpty());
    TestTask::run(m_store->clearFolder(A, QStringLiteral("Archive")));
    QVERIFY(found(*m_store, words("quarterly")).isEmpty());
    TestTask::run(m_store->clearAccount(B));
    QVERIFY(found(*m_store, words("speciale")).isEmpty());
    // Only row 1 is left after the three removals.
    QCOMPARE(found(*m_store, CachedMailQuery{}), QStringList{A + "/INBOX/1"});

    // The index holds exactly the rows left.
    auto db = SqliteDatabase::open(m_store->files().database(), SqliteDatabase::Mode::ReadWrite);
    // SQLite FTS5 keeps one docsize row per indexed document, so a count of 1 means no entry for a
    // removed or replaced row was left behind.
    QCOMPARE(db->queryInteger("SELECT count(*) FROM message_search_docsize"), 1);
}

void TstMailSearchIndex::hostileWordsAreOnlyText_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("hits");
    // The quotes do not act as syntax: the result is the same two rows as plain "invoice", rows 2
    // and 3.
    QTest::newRow("double quotes") << "\"invoice\"" << 2;
    QTest::newRow("unbalanced quote") << "\"invoice" << 2;
    // The operator words are searched as ordinary words; no row contains all of them, so nothing
    // matches and no operator applies.
    QTest::newRow("fts operators") << "invoice OR NEAR(x) AND NOT" << 0;
    // No row contains this text as written, so the colon does not limit the search to a column.
    QTest::newRow("column syntax") << "subject:invoice" << 0;
    // The caret and stars add no prefix or anchor meaning; the two invoice rows are found.
    QTest::newRow("star and caret") << "^*invoice*" << 2;
    // Quote, semicolon and comment marks only change the text searched: nothing matches, and the
    // search does not fail.
    QTest::newRow("sql") << "'); DROP TABLE messages; --" << 0;
    // A word made only of punctuation yields no token, so the search behaves like an empty one and
    // returns all four rows.
    QTest::newRow("only punctuation") << "!!! ***" << 4;
    // Like punctuation, the emoji adds no token and all four rows are returned.
    QTest::newRow("emoji") << "🎉" << 4;
    QTest::newRow("right to left") << "مرحبا" << 0;
    // One 10,000-character word matches nothing and the search still returns normally.
    QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('x')) << 0;
}

void TstMailSearchIndex::hostileWordsAreOnlyText()
{
    QFETCH(QString, word);
    QFETCH(int, hits);
    CachedMailQuery query;
    // The value becomes a single word without splitting, so its spaces and symbols all reach the
    // search together.
    query.words = QStringList{word};
    QCOMPARE(found(*m_store, query).size(), hits);
}

void TstMailSearchIndex::cachedItemsJoinTheLoadedOnes()
{
    // parse separates "is:unread" into the filter and keeps "pershendetje" as the term.
    const ParsedMailSearch parsed = SmartMailSearch::parse(QStringLiteral("pershendetje is:unread"));
    const QList<UnifiedMailItem> cached = TestTask::run(CachedMailSearch::candidates(*m_store, parsed, 50));
    QCOMPARE(cached.size(), 1);
    // uniqueKey uses "::" between account, folder and uid, unlike the "/" keys built by found().
    QCOMPARE(cached.first().uniqueKey(), QStringLiteral("ana@vontari.test::INBOX::1"));
    // The same message is passed as both a loaded and a cached item; a single result shows that
    // items sharing a key are merged.
    const QList<UnifiedMailItem> items = CachedMailSearch::joined({cached.first()}, cached);
    QCOMPARE(items.size(), 1);
    // The search's own rules still decide: the subject starts with the word (90), unseen (3).
    const QList<ScoredMailItem> hits = SmartMailSearch::search(items, parsed, {}, {});
    QCOMPARE(hits.size(), 1);
    QCOMPARE(hits.first().score, 93);
}

QTEST_GUILESS_MAIN(TstMailSearchIndex)
#include "tst_mail_search_index.moc"
