// Mail search benchmark over a seeded cache (default 100,000 messages): twenty representative queries
// (words, phrases, operators, Albanian words with and without diacritics) from the query set on the
// search screen's view model to its results painted (SearchPage offscreen), against the bare FTS5 query
// of the same words and against notmuch indexing and searching the same messages as a Maildir. Also the
// index's size and build time per 10,000 messages beside notmuch's, and the UI thread's lateness while a
// query is typed. Usage: search_bench [messages=100000] [runs=7]

#include "bench_table.h"
#include "features/search/search_view_model.h"
#include "loop_latency_probe.h"
#include "mail/store/sqlite/mail_store_search_sql.h"
#include "mail/store/sqlite/sqlite_database.h"
#include "mail/store/sqlite/sqlite_mail_local_store.h"
#include "mail/store/sqlite/sqlite_statement.h"
#include "mailbox/search/cached_mail_search.h"
#include "search_corpus.h"

#include <QCoroSignal>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

// One benchmark query: the group its timings are pooled under, and the same search in this app's
// syntax and in notmuch's.
struct Query {
    const char *kind;
    QString ours;
    QString notmuch; // the same search in notmuch's words
};

QList<Query> queries()
{
    return {
        {"words", QStringLiteral("invoice"), QStringLiteral("invoice")},
        {"words", QStringLiteral("meeting budget"), QStringLiteral("meeting budget")},
        {"words", QStringLiteral("warranty repair"), QStringLiteral("warranty repair")},
        {"words", QStringLiteral("conference"), QStringLiteral("conference")},
        {"phrase", QStringLiteral("\"weekly report\""), QStringLiteral("\"weekly report\"")},
        {"phrase", QStringLiteral("\"project update\""), QStringLiteral("\"project update\"")},
        {"phrase", QStringLiteral("\"black friday\""), QStringLiteral("\"black friday\"")},
        {"operator", QStringLiteral("from:user12 invoice"), QStringLiteral("from:user12 invoice")},
        {"operator", QStringLiteral("subject:review"), QStringLiteral("subject:review")},
        {"operator", QStringLiteral("is:unread budget"), QStringLiteral("tag:unread budget")},
        {"operator", QStringLiteral("is:flagged"), QStringLiteral("tag:flagged")},
        {"operator", QStringLiteral("from:\"Ana Hoxha\" takim"), QStringLiteral("from:\"Ana Hoxha\" takim")},
        {"albanian", QStringLiteral("përshëndetje"), QStringLiteral("përshëndetje")},
        {"albanian", QStringLiteral("faturë"), QStringLiteral("faturë")},
        {"albanian", QStringLiteral("Tiranë konferencë"), QStringLiteral("Tiranë konferencë")},
        {"albanian", QStringLiteral("mirëmëngjes"), QStringLiteral("mirëmëngjes")},
        {"albanian plain", QStringLiteral("pershendetje"), QStringLiteral("pershendetje")},
        {"albanian plain", QStringLiteral("fature"), QStringLiteral("fature")},
        {"albanian plain", QStringLiteral("tirane konference"), QStringLiteral("tirane konference")},
        {"albanian plain", QStringLiteral("miremengjes"), QStringLiteral("miremengjes")},
    };
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p * (values.size() - 1) + 0.5));
    return values[index];
}

// Drives a coroutine to completion from plain code. The wrapper starts running at once, so a task
// that finishes without suspending has already set done. Checking done before exec() avoids
// waiting on a quit() that came before the loop ran. running keeps the wrapper alive until it
// ends.
void runSyncVoid(QCoro::Task<void> task)
{
    QEventLoop loop;
    bool done = false;
    auto wrapper = [&]() -> QCoro::Task<void> {
        co_await std::move(task);
        done = true;
        loop.quit();
    };
    auto running = wrapper();
    if (!done)
        loop.exec();
}

// Waits for a signal of `object` (or the limit) in a local loop.
template <typename Object, typename Signal> bool waitFor(Object *object, Signal signal, int ms = 60000)
{
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    // Exit code 1 marks the timeout and 0 the signal, so the result tells which came first. Both
    // connections use the loop as context and end with it.
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] { loop.exit(1); });
    QObject::connect(object, signal, &loop, [&] { loop.exit(0); });
    limit.start(ms);
    return loop.exec() == 0;
}

qint64 folderBytes(const QString &path)
{
    qint64 total = 0;
    // Hidden files and subdirectories are included, so the whole database folder is counted.
    QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

} // namespace

int main(int argc, char **argv)
{
    // Keeps any platform already set in the environment and otherwise uses offscreen. The software
    // backend lets the page render without a GPU.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    // Non-numeric arguments become 0 through toInt.
    const int messages = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int runs = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 7;
    const QString notmuchProgram = QStandardPaths::findExecutable(QStringLiteral("notmuch"));
    QTemporaryDir dir;
    std::printf("search: %d messages, %d runs per query\n", messages, runs);

    const QList<CachedMailMessage> corpus = SearchCorpus::generate(messages);

    // ---- our index: rows saved through the store (triggers index them), then the index alone rebuilt
    auto store = createMailLocalStore(dir.path() + QStringLiteral("/ours"));
    QElapsedTimer clock;
    clock.start();
    // Saves in batches of 2000, each awaited before the next. saveMs includes the index work done
    // by the store's triggers.
    for (qsizetype i = 0; i < corpus.size(); i += 2000)
        runSyncVoid(store->saveMessages(corpus.mid(i, 2000)));
    const double saveMs = clock.elapsed();
    double indexBuildMs = 0;
    qint64 indexBytes = -1;
    {
        auto db = SqliteDatabase::open(store->files().database(), SqliteDatabase::Mode::ReadWrite);
        // FTS5's delete-all command empties the index, so the timed refill starts from nothing.
        // The refill then runs inside one transaction.
        db->exec("INSERT INTO message_search(message_search) VALUES ('delete-all')");
        clock.restart();
        db->exec("BEGIN");
        MailStoreSearchSql::fillFromMessages(*db);
        db->exec("COMMIT");
        indexBuildMs = clock.elapsed();
        try {
            // dbstat is an optional SQLite feature. If the query throws, the size stays -1 and the
            // table shows a dash.
            indexBytes = db->queryInteger("SELECT sum(pgsize) FROM dbstat WHERE name LIKE 'message_search%'");
        } catch (...) {
            indexBytes = -1;
        }
    }
    // Scales this run's size to 10,000 messages: 100,000 messages give 0.1, so a 4000 ms build
    // reads as 400 ms per 10k. qMax keeps a zero count from dividing by zero.
    const double per10k = 10000.0 / qMax(1, messages);
    std::printf("ours: saved with the index in %.0f ms; index alone built in %.0f ms, %lld bytes\n", saveMs,
                indexBuildMs, static_cast<long long>(indexBytes));

    // ---- notmuch over the same messages as a Maildir
    double notmuchNewMs = -1;
    qint64 notmuchBytes = -1;
    const QString maildir = dir.path() + QStringLiteral("/maildir");
    const QString config = dir.path() + QStringLiteral("/notmuch-config");
    if (!notmuchProgram.isEmpty()) {
        for (const char *sub : {"cur", "new", "tmp"})
            QDir().mkpath(maildir + QLatin1Char('/') + QLatin1String(sub));
        // Writes each cached message as an RFC 822 file in cur/, named by uid, with F before S in
        // the info part. A file that cannot be opened is skipped.
        for (const CachedMailMessage &m : corpus) {
            QString flags = m.isSeen ? QStringLiteral("S") : QString();
            if (m.isFlagged)
                flags.prepend(QLatin1Char('F'));
            QFile file(maildir + QStringLiteral("/cur/%1.bench:2,%2").arg(m.uid).arg(flags));
            if (file.open(QIODevice::WriteOnly))
                file.write(SearchCorpus::rfc822(m));
        }
        // Empty new-mail tags and exclude_tags mean notmuch adds and hides no tags by default.
        // Flag synchronisation turns the S and F in the file names into the tags used by the
        // tag:unread and tag:flagged queries.
        QFile cfg(config);
        if (cfg.open(QIODevice::WriteOnly))
            cfg.write("[database]\npath=" + maildir.toUtf8() +
                      "\n[user]\nname=Bench\nprimary_email=bench@example.org\n[new]\ntags=\nignore=\n"
                      "[search]\nexclude_tags=\n[maildir]\nsynchronize_flags=true\n");
        QProcess index;
        index.setProcessEnvironment([&] {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("NOTMUCH_CONFIG"), config);
            return env;
        }());
        // The time covers starting notmuch and its whole indexing run, with no timeout.
        clock.restart();
        index.start(notmuchProgram, {QStringLiteral("new"), QStringLiteral("--quiet")});
        index.waitForFinished(-1);
        notmuchNewMs = clock.elapsed();
        // The size counted is notmuch's database folder inside the Maildir.
        notmuchBytes = folderBytes(maildir + QStringLiteral("/.notmuch"));
        std::printf("notmuch: indexed in %.0f ms, %lld bytes (exit %d)\n", notmuchNewMs,
                    static_cast<long long>(notmuchBytes), index.exitCode());
    } else {
        std::printf("notmuch: not installed (scripts/install-deps adds it), no reference figures\n");
    }

    // ---- the screen: SearchPage offscreen over its view model, the cache as its only source
    SearchViewModel model;
    SearchSources sources;
    SqliteMailLocalStore *local = store.get();
    // The page's only source is the store's cached candidates, up to the view model's cache limit.
    // The raw pointer stays valid because store is declared before model and so outlives it.
    sources.cachedItems = [local](ParsedMailSearch parsed) {
        return CachedMailSearch::candidates(*local, std::move(parsed), SearchViewModel::cacheLimit);
    };
    model.setSources(sources);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQuickWindow window;
    window.resize(900, 700);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Vontari/features/search/SearchPage.qml")));
    // The model is passed as an initial property, so it is in place before the component finishes
    // creating.
    auto *root = qobject_cast<QQuickItem *>(
        component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue(&model)}}));
    if (!root) {
        std::fprintf(stderr, "SearchPage did not load: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    root->setParentItem(window.contentItem());
    root->setSize(window.size());
    window.show();
    // Waits for the first frame so the first timed run does not include the page's initial
    // rendering.
    waitFor(&window, &QQuickWindow::frameSwapped, 5000);

    auto bareDb = SqliteDatabase::open(store->files().database(), SqliteDatabase::Mode::ReadWrite);
    std::map<std::string, std::vector<double>> oursByKind, bareByKind, notmuchByKind;
    std::vector<double> oursAll, bareAll;
    for (const Query &query : queries()) {
        std::vector<double> ours, bare, theirs;
        const ParsedMailSearch parsed = SmartMailSearch::parse(query.ours);
        // The FTS5 expression the cache query would use, built once per query for the bare
        // comparison. When there is none, the bare run falls back to listing the 500 most recent
        // rows.
        const std::optional<QString> match = MailStoreSearchSql::matchExpression(
            CachedMailSearch::cacheQuery(parsed, SearchViewModel::cacheLimit));
        int found = 0;
        for (int run = 0; run < runs; ++run) {
            // Each run starts from an empty query with a frame painted, so the timed change always
            // goes from no results to this query's results.
            model.setQuery(QString());
            waitFor(&window, &QQuickWindow::frameSwapped, 1000);
            clock.restart();
            model.setQuery(query.ours);
            // Timed until the view model reports its local results settled and a frame has then
            // been swapped, so painting is included. found keeps the count from the last run.
            waitFor(&model, &SearchViewModel::localSettled);
            window.requestUpdate();
            waitFor(&window, &QQuickWindow::frameSwapped, 5000);
            ours.push_back(clock.nsecsElapsed() / 1e6);
            found = model.resultCount();

            clock.restart();
            // The bare query is timed from prepare through stepping every row, up to 500, without
            // reading any columns.
            std::string sql =
                match
                    ? "SELECT rowid FROM message_search WHERE message_search MATCH ? ORDER BY rank LIMIT 500"
                    : "SELECT rowid FROM messages ORDER BY COALESCE(received_at, updated_at) DESC LIMIT 500";
            SqliteStatement statement = bareDb->prepare(sql.c_str());
            if (match)
                statement.bindText(1, *match);
            int rows = 0;
            while (statement.step())
                ++rows;
            bare.push_back(clock.nsecsElapsed() / 1e6);

            if (!notmuchProgram.isEmpty()) {
                QProcess search;
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                env.insert(QStringLiteral("NOTMUCH_CONFIG"), config);
                search.setProcessEnvironment(env);
                clock.restart();
                // notmuch's time includes starting its process, with the same 500-result limit.
                search.start(notmuchProgram, {QStringLiteral("search"), QStringLiteral("--output=messages"),
                                              QStringLiteral("--limit=500"), query.notmuch});
                search.waitForFinished(-1);
                theirs.push_back(clock.nsecsElapsed() / 1e6);
            }
        }
        // Without notmuch, the reference column prints -1.
        std::printf("%-16s %-28s ours p50 %7.1f ms (%d hits)  bare FTS5 p50 %7.1f ms  notmuch p50 %7.1f ms\n",
                    query.kind, qPrintable(query.ours), percentile(ours, 0.5), found, percentile(bare, 0.5),
                    theirs.empty() ? -1.0 : percentile(theirs, 0.5));
        // Runs are pooled by kind, and the map keeps the kinds in alphabetical order for the
        // table.
        auto &o = oursByKind[query.kind];
        o.insert(o.end(), ours.begin(), ours.end());
        auto &b = bareByKind[query.kind];
        b.insert(b.end(), bare.begin(), bare.end());
        auto &t = notmuchByKind[query.kind];
        t.insert(t.end(), theirs.begin(), theirs.end());
        oursAll.insert(oursAll.end(), ours.begin(), ours.end());
        bareAll.insert(bareAll.end(), bare.begin(), bare.end());
    }

    // ---- the UI thread while a query is typed, one key every 80 ms
    LoopLatencyProbe probe;
    model.setQuery(QString());
    probe.start();
    const QString typed = QStringLiteral("pershendetje konference");
    // 23 prefixes, one every 80 ms, about 1.8 s of typing. Each pause runs the event loop, so the
    // probe and the view model keep working.
    for (int i = 1; i <= typed.size(); ++i) {
        model.setQuery(typed.left(i));
        QEventLoop pause;
        QTimer::singleShot(80, &pause, &QEventLoop::quit);
        pause.exec();
    }
    // Measuring goes on until the last prefix's results settle, for up to 5 s.
    waitFor(&model, &SearchViewModel::localSettled, 5000);
    probe.stop();
    const LoopLatencyProbe::Figures late = probe.figures();

    for (const auto &[kind, ours] : oursByKind) {
        const std::vector<double> &theirs = notmuchByKind[kind];
        const std::vector<double> &bare = bareByKind[kind];
        const QString name = QString::fromStdString(kind);
        // Without notmuch, the reference and ratio columns print as dashes.
        printTableRow(QStringLiteral("search %1 p50 ms (vs notmuch)").arg(name), fixed(percentile(ours, 0.5)),
                      theirs.empty() ? QStringLiteral("-") : fixed(percentile(theirs, 0.5)),
                      theirs.empty() ? QStringLiteral("-")
                                     : fixed(percentile(ours, 0.5) / percentile(theirs, 0.5), 2),
                      QStringLiteral("< 1"));
        printTableRow(QStringLiteral("search %1 p95 ms (vs notmuch)").arg(name),
                      fixed(percentile(ours, 0.95)),
                      theirs.empty() ? QStringLiteral("-") : fixed(percentile(theirs, 0.95)),
                      theirs.empty() ? QStringLiteral("-")
                                     : fixed(percentile(ours, 0.95) / percentile(theirs, 0.95), 2),
                      QStringLiteral("< 1"));
        // qMax keeps a bare time of zero from dividing by zero in the ratio.
        printTableRow(QStringLiteral("search %1 p50 ms (vs bare FTS5)").arg(name),
                      fixed(percentile(ours, 0.5)), fixed(percentile(bare, 0.5), 2),
                      fixed(percentile(ours, 0.5) / qMax(0.001, percentile(bare, 0.5)), 2),
                      QStringLiteral("<= 1.3"));
    }
    printTableRow(QStringLiteral("search index build ms / 10k msgs (vs notmuch new)"),
                  fixed(indexBuildMs * per10k),
                  notmuchNewMs < 0 ? QStringLiteral("-") : fixed(notmuchNewMs * per10k),
                  notmuchNewMs < 0 ? QStringLiteral("-") : fixed(indexBuildMs / notmuchNewMs, 2));
    // Bytes scale to MiB per 10,000 messages. A missing size on either side, or a notmuch size of
    // zero, prints a dash for the ratio.
    printTableRow(QStringLiteral("search index MB / 10k msgs (vs notmuch db)"),
                  indexBytes < 0 ? QStringLiteral("-") : fixed(indexBytes * per10k / 1048576.0, 2),
                  notmuchBytes < 0 ? QStringLiteral("-") : fixed(notmuchBytes * per10k / 1048576.0, 2),
                  indexBytes < 0 || notmuchBytes <= 0 ? QStringLiteral("-")
                                                      : fixed(double(indexBytes) / notmuchBytes, 2));
    // The typing run reports only its p99 lateness.
    printTableRow(QStringLiteral("search typing: UI thread lateness p99 ms"), fixed(late.p99Ms),
                  QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("<= 16"));
    return 0;
}
