// The search screen as a user meets it: SearchPage offscreen over its view model, with the real SQLite
// cache (its full-text index), the session store's recent searches and a server search the test answers.
// Typing finds cached mail without diacritics, a failed server search is shown and tried again, the
// servers' hits join by date, answers for an old query are dropped, the advanced dialog's chips, keyboard
// navigation of the hits and opening one. Screenshots in both languages go to build/screenshots.
#include "features/search/search_view_model.h"
#include "foundation/localization.h"
#include "foundation/session_store.h"
#include "foundation/storage/account_mirror.h"
#include "mail/protocol/services/imap_mail_exception.h"
#include "mail/store/sqlite/sqlite_mail_local_store.h"
#include "mailbox/search/cached_mail_search.h"
#include "search/search_items.h"
#include "support/memory_secure_store.h"
#include "support/page_host.h"
#include "support/run_task.h"
#include "support/test_env.h"

#include <QCoroSignal>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using TestTask::run;

namespace {

const QDateTime kNow(QDate(2026, 12, 10), QTime(15, 0), Qt::UTC);

// Holds each server search until the test answers it.
class ServerScript : public QObject {
    Q_OBJECT
public:
    struct Answer {
        QList<UnifiedMailItem> items;
        bool fail = false;
    };
    QStringList asked;

    QCoro::Task<ServerSearchOutcome> search(QString text)
    {
        asked << text;
        emit askedChanged();
        const Answer answer = co_await qCoro(this, &ServerScript::answered);
        ServerSearchOutcome outcome;
        outcome.items = answer.items;
        if (answer.fail)
            outcome.failures << std::make_exception_ptr(
                ImapMailException(MailError::of(MailError::Kind::connectionLost, QStringLiteral("reset"))));
        co_return outcome;
    }
    void answer(QList<UnifiedMailItem> items, bool fail = false)
    {
        emit answered(Answer{std::move(items), fail});
    }

signals:
    void askedChanged();
    void answered(ServerScript::Answer answer);
};

CachedMailMessage cachedRow(qint64 uid, const QString &subject, const QString &body, int day)
{
    CachedMailMessage m;
    m.accountId = QStringLiteral("ana@vontari.test");
    m.folderPath = QStringLiteral("Archive");
    m.uid = uid;
    m.subject = subject;
    m.senderName = QStringLiteral("Blerta Krasniqi");
    m.senderEmail = QStringLiteral("blerta@shqip.test");
    m.preview = body.left(60);
    m.bodyText = body;
    m.receivedAt = QDateTime(QDate(2026, 12, day), QTime(9, 0), Qt::UTC);
    m.updatedAt = m.receivedAt.value();
    return m;
}

SearchItems::Fields loadedFields(qint64 uid, const QString &subject, int day)
{
    SearchItems::Fields f;
    f.uid = uid;
    f.subject = subject;
    f.sender = QStringLiteral("Ana Hoxha");
    f.senderEmail = QStringLiteral("ana.hoxha@client.test");
    f.preview = QStringLiteral("Përshëndetje, ja fatura e muajit.");
    f.day = day;
    f.seen = false;
    return f;
}

struct Screen {
    QTemporaryDir dir;
    MemorySecureStore secure;
    AccountMirror mirror{[this] { return dir.path(); }};
    SessionStore store{secure, mirror};
    std::unique_ptr<SqliteMailLocalStore> cache;
    ServerScript server;
    SearchViewModel model;
    PageHost page{QStringLiteral("search")};
    QStringList opened;

    explicit Screen(bool albanian)
    {
        AppText::use(albanian ? QStringLiteral("sq") : QStringLiteral("en"));
        cache = createMailLocalStore(dir.path());
        run(cache->saveMessages({cachedRow(11, QStringLiteral("Përshëndetje nga Tirana"),
                                           QStringLiteral("Si jeni? Takimi është të premten."), 9),
                                 cachedRow(12, QStringLiteral("Raporti vjetor"),
                                           QStringLiteral("Përshëndetje, raporti është gati."), 1)}));
        run(store.addRecentMailSearch(QStringLiteral("from:ana has:attachment")));
        run(store.addRecentMailSearch(QStringLiteral("fatura")));

        SearchSources sources;
        sources.loadedItems = [] {
            return QList<UnifiedMailItem>{
                SearchItems::item(loadedFields(1, QStringLiteral("Fatura dhjetor"), 10))};
        };
        sources.pinnedKeys = [] { return QSet<QString>{QStringLiteral("ana@vontari.test::INBOX::1")}; };
        sources.snoozedKeys = [] { return QSet<QString>(); };
        SqliteMailLocalStore *local = cache.get();
        sources.cachedItems = [local](ParsedMailSearch parsed) {
            return CachedMailSearch::candidates(*local, std::move(parsed), SearchViewModel::cacheLimit);
        };
        sources.searchServers = [this](QString text) { return server.search(std::move(text)); };
        sources.readRecent = [this] { return store.readRecentMailSearches(); };
        sources.addRecent = [this](QString text) { return store.addRecentMailSearch(std::move(text)); };
        sources.clearRecent = [this] { return store.clearRecentMailSearches(); };
        sources.open = [this](const UnifiedMailItem &item) { opened << item.uniqueKey(); };
        sources.now = [] { return kNow; };

        if (!page.show(QStringLiteral("features/search/SearchPage.qml"), &model, QSize(900, 700), albanian))
            return;
        model.setSources(sources);
        page.root->forceActiveFocus();
    }
    ~Screen() { AppText::use(QStringLiteral("en")); }

    // Types into the search field as a user does (ASCII).
    void type(const QString &text)
    {
        QQuickItem *field = page.find(QStringLiteral("searchField"));
        QVERIFY(field);
        field->forceActiveFocus();
        for (const QChar c : text)
            QTest::keyClick(&page.window, c.toLatin1());
    }
    QStringList subjects() const
    {
        QStringList out;
        for (const UnifiedMailItem &item : model.results())
            out << item.message().subject();
        return out;
    }
};

UnifiedMailItem serverItem()
{
    SearchItems::Fields f = loadedFields(77, QStringLiteral("Përshëndetje nga serveri"), 8);
    f.folder = QStringLiteral("Sent");
    f.seen = true;
    return SearchItems::item(f);
}

} // namespace

class TestSearchScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startPage_data();
    void startPage();
    void typingFindsCacheThenServerFailsAndRetries_data();
    void typingFindsCacheThenServerFailsAndRetries();
    void answerForAnOldQueryIsDropped();
    void advancedDialogAndChips();
};

void TestSearchScreen::startPage_data()
{
    QTest::addColumn<bool>("albanian");
    QTest::addColumn<QString>("smart");
    QTest::addColumn<QString>("recent");
    QTest::newRow("English") << false << "Smart filters"
                             << "Recent searches";
    QTest::newRow("Albanian") << true << "Filtra inteligjentë"
                              << "Kërkimet e fundit";
}

void TestSearchScreen::startPage()
{
    QFETCH(bool, albanian);
    QFETCH(QString, smart);
    QFETCH(QString, recent);
    Screen screen(albanian);
    QVERIFY(screen.page.root);
    QCOMPARE(screen.page.text(QStringLiteral("searchSmartTitle")), smart);
    QTRY_COMPARE(screen.page.text(QStringLiteral("searchRecentTitle")), recent);
    QVERIFY(screen.page.find(QStringLiteral("searchRecent1")));
    screen.page.shoot(albanian ? QStringLiteral("start-sq") : QStringLiteral("start-en"));

    // A recent search becomes the query at once (and is asked of the servers now).
    QVERIFY(screen.page.click(QStringLiteral("searchRecent0")));
    QCOMPARE(screen.model.query(), QStringLiteral("fatura"));
    QTRY_COMPARE(screen.page.text(QStringLiteral("searchField")), QStringLiteral("fatura"));
    QTRY_COMPARE(screen.server.asked, QStringList{QStringLiteral("fatura")});
    screen.server.answer({});

    // Clear history empties the list here and in the session store.
    QVERIFY(screen.page.click(QStringLiteral("searchClear")));
    QVERIFY(screen.page.click(QStringLiteral("searchClearHistory")));
    QTRY_VERIFY(run(screen.store.readRecentMailSearches()).isEmpty());
    QVERIFY(!screen.page.find(QStringLiteral("searchRecentTitle")));
}

void TestSearchScreen::typingFindsCacheThenServerFailsAndRetries_data()
{
    QTest::addColumn<bool>("albanian");
    QTest::addColumn<QString>("today");
    QTest::addColumn<QString>("failed");
    QTest::newRow("English") << false << "Today"
                             << "The search on the mail servers failed";
    QTest::newRow("Albanian") << true << "Sot"
                              << "Kërkimi në serverët e postës dështoi";
}

void TestSearchScreen::typingFindsCacheThenServerFailsAndRetries()
{
    QFETCH(bool, albanian);
    QFETCH(QString, today);
    QFETCH(QString, failed);
    Screen screen(albanian);
    QVERIFY(screen.page.root);

    // Without diacritics: the loaded message (its preview) and both cached ones (subject, body). In score
    // order: the cached subject (90 + 3), the cached body and preview (40 + 3), the loaded preview (25 + 3);
    // a date group's title wherever the group changes.
    screen.type(QStringLiteral("pershendetje"));
    QTRY_COMPARE(screen.model.query(), QStringLiteral("pershendetje"));
    QTRY_COMPARE(screen.subjects(),
                 (QStringList{QStringLiteral("Përshëndetje nga Tirana"), QStringLiteral("Raporti vjetor"),
                              QStringLiteral("Fatura dhjetor")}));
    QTRY_COMPARE(screen.page.text(QStringLiteral("searchGroup0")),
                 albanian ? QStringLiteral("Dje") : QStringLiteral("Yesterday"));
    QCOMPARE(screen.page.text(QStringLiteral("searchGroup1")),
             albanian ? QStringLiteral("Këtë muaj") : QStringLiteral("This month"));
    QCOMPARE(screen.page.text(QStringLiteral("searchGroup2")), today);

    // The servers are asked once, 550 ms after the last key; the search shows as running meanwhile.
    QTRY_COMPARE_WITH_TIMEOUT(screen.server.asked, QStringList{QStringLiteral("pershendetje")}, 5000);
    QVERIFY(screen.page.find(QStringLiteral("searchProgress")));
    screen.server.answer({}, true);
    QTRY_VERIFY(screen.page.find(QStringLiteral("searchFailure")));
    QVERIFY2(screen.page.text(QStringLiteral("searchFailureText")).startsWith(failed),
             qPrintable(screen.page.text(QStringLiteral("searchFailureText"))));
    QCOMPARE(screen.model.emptyText(), QString()); // the local hits stay; a failure is never "nothing"
    screen.page.shoot(albanian ? QStringLiteral("failed-sq") : QStringLiteral("failed-en"));

    // Try again: the server's own hit joins and the whole list is by date.
    QVERIFY(screen.page.click(QStringLiteral("searchRetry")));
    QTRY_COMPARE(screen.server.asked.size(), 2);
    screen.server.answer({serverItem()});
    QTRY_COMPARE(screen.subjects(),
                 (QStringList{QStringLiteral("Fatura dhjetor"), QStringLiteral("Përshëndetje nga Tirana"),
                              QStringLiteral("Përshëndetje nga serveri"), QStringLiteral("Raporti vjetor")}));
    QVERIFY(!screen.page.find(QStringLiteral("searchFailure")));
    // The typed term is highlighted, diacritics or not.
    QVERIFY(screen.model.rows()
                .at(1)
                .toMap()
                .value(QStringLiteral("subject"))
                .toString()
                .contains(QStringLiteral(">Përshëndetje</span> nga Tirana")));
    screen.page.shoot(albanian ? QStringLiteral("results-sq") : QStringLiteral("results-en"));

    // Keyboard, back in the field: Down twice moves to the second hit, Enter opens it and records the query.
    screen.page.find(QStringLiteral("searchField"))->forceActiveFocus();
    QTest::keyClick(&screen.page.window, Qt::Key_Down);
    QTest::keyClick(&screen.page.window, Qt::Key_Down);
    QSignalSpy closed(&screen.model, &SearchViewModel::closeRequested);
    QTest::keyClick(&screen.page.window, Qt::Key_Return);
    QCOMPARE(closed.size(), 1);
    QCOMPARE(screen.opened, QStringList{QStringLiteral("ana@vontari.test::Archive::11")});
    QTRY_COMPARE(run(screen.store.readRecentMailSearches()).value(0), QStringLiteral("pershendetje"));
}

void TestSearchScreen::answerForAnOldQueryIsDropped()
{
    Screen screen(false);
    QVERIFY(screen.page.root);
    screen.model.useQuery(QStringLiteral("tirana"));
    QTRY_COMPARE(screen.server.asked, QStringList{QStringLiteral("tirana")});
    screen.model.setQuery(QStringLiteral("raporti"));
    QSignalSpy settled(&screen.model, &SearchViewModel::serverSettled);
    screen.server.answer({serverItem()}); // the answer to "tirana" arrives late
    QVERIFY(settled.wait(5000) || settled.size() == 1);
    QTRY_COMPARE(screen.subjects(), QStringList{QStringLiteral("Raporti vjetor")});
    // "raporti" is asked for itself; "tirana" was not kept and is asked again when it comes back.
    QTRY_COMPARE_WITH_TIMEOUT(screen.server.asked.size(), 2, 5000);
    screen.server.answer({});
    screen.model.useQuery(QStringLiteral("tirana"));
    QTRY_COMPARE(screen.server.asked.size(), 3);
    screen.server.answer({});
}

void TestSearchScreen::advancedDialogAndChips()
{
    Screen screen(false);
    QVERIFY(screen.page.root);
    screen.type(QStringLiteral("fatura"));
    QVERIFY(screen.page.click(QStringLiteral("searchAdvanced")));
    QTRY_VERIFY(screen.page.find(QStringLiteral("advancedSearchField")));
    QCOMPARE(screen.page.text(QStringLiteral("advancedSearchField")), QStringLiteral("fatura"));
    QVERIFY(screen.page.click(QStringLiteral("advancedChip8"))); // has:attachment
    QCOMPARE(screen.page.text(QStringLiteral("advancedSearchField")),
             QStringLiteral("fatura has:attachment"));
    screen.page.shoot(QStringLiteral("advanced-en"));
    QVERIFY(screen.page.click(QStringLiteral("advancedSearchGo")));
    QTRY_COMPARE(screen.model.query(), QStringLiteral("fatura has:attachment"));
    QTRY_COMPARE(screen.page.text(QStringLiteral("searchField")), QStringLiteral("fatura has:attachment"));
    QTRY_VERIFY(screen.page.find(QStringLiteral("searchEmpty")) || !screen.server.asked.isEmpty());
    // Nothing has an attachment: once the server answered, "No emails were found."
    QTRY_VERIFY(!screen.server.asked.isEmpty());
    screen.server.answer({});
    QTRY_COMPARE(screen.page.text(QStringLiteral("searchEmpty")), QStringLiteral("No emails were found."));
}

QTEST_MAIN(TestSearchScreen)
#include "tst_search_screen.moc"
