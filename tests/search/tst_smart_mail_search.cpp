// The search's query language, filters and ranking as tables over a small set of messages.
#include "mailbox/search/smart_mail_search.h"
#include "search/search_items.h"

#include <QtTest>

using SearchItems::Fields;

namespace {

const QString kAnaKey = QStringLiteral("ana@vontari.test::INBOX::1");

// Four messages, each carrying different evidence. Uid 1 is unread and flagged with an attachment.
// Uid 2 has accents in its subject and body. Uid 3 is in Archive with a cc, a preview and a large
// attachment. Uid 4 is in another account with the exact subject "invoice". Days run 10, 9, 8, 7,
// so newest first matches uid order.
QList<UnifiedMailItem> corpus()
{
    Fields invoice;
    invoice.uid = 1;
    invoice.subject = QStringLiteral("Invoice December");
    invoice.sender = QStringLiteral("Ana Hoxha");
    invoice.senderEmail = QStringLiteral("ana.hoxha@client.test");
    invoice.to = QStringLiteral("team@vontari.test");
    invoice.attachmentName = QStringLiteral("invoice-december.pdf");
    // 2 MiB is under the 5MB bound and the report's 6 MiB is over it, so larger:5MB picks only 3.
    // Smaller:5mb picks 1, plus 2 and 4, which have no attachment.
    invoice.attachmentSize = 2 * 1048576;
    invoice.seen = false;
    invoice.flagged = true;
    invoice.day = 10;

    Fields greeting;
    greeting.uid = 2;
    greeting.subject = QStringLiteral("Përshëndetje nga Tirana");
    greeting.sender = QStringLiteral("Blerta Krasniqi");
    greeting.senderEmail = QStringLiteral("blerta@shqip.test");
    greeting.body = QStringLiteral("Si jeni? Faturë e re.");
    greeting.day = 9;

    Fields report;
    report.uid = 3;
    report.folder = QStringLiteral("Archive");
    report.subject = QStringLiteral("Weekly report");
    report.sender = QStringLiteral("Reports");
    report.senderEmail = QStringLiteral("reports@corp.test");
    report.cc = QStringLiteral("boss@corp.test");
    report.preview = QStringLiteral("numbers for the invoice");
    report.attachmentName = QStringLiteral("report.xlsx");
    report.attachmentSize = 6 * 1048576;
    report.day = 8;

    Fields exact;
    exact.uid = 4;
    exact.account = QStringLiteral("work@corp.test");
    exact.subject = QStringLiteral("invoice");
    exact.sender = QStringLiteral("Ana");
    exact.senderEmail = QStringLiteral("ana@other.test");
    exact.seen = false;
    exact.flagged = true;
    exact.day = 7;

    return {SearchItems::item(invoice), SearchItems::item(greeting), SearchItems::item(report),
            SearchItems::item(exact)};
}

// "uid:score" of each hit, in order.
QStringList described(const QList<ScoredMailItem> &hits)
{
    QStringList out;
    for (const ScoredMailItem &hit : hits)
        out << QStringLiteral("%1:%2").arg(*hit.item.message().message().uid).arg(hit.score);
    return out;
}

} // namespace

class TstSmartMailSearch : public QObject {
    Q_OBJECT

private slots:
    void search_data();
    void search();
    void parse_data();
    void parse();
    void parseSize_data();
    void parseSize();
    void badInputNeverBreaks_data();
    void badInputNeverBreaks();
    void mergeKeepsTheParsedFilterAndSortsByDate();
    void mergeWithoutServerHitsKeepsScoreOrder();
    void highlightEscapesTerms();
    void highlightRanges_data();
    void highlightRanges();
};

void TstSmartMailSearch::search_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("hits");
    // An empty string yields an empty list, the case where nothing is expected.
    const auto hits = [](const char *text) {
        return QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts);
    };
    // 1: subject starts (90) + attachment name (45) + unseen (3) + flagged (2); 4: subject equal (120) + 5;
    // 3: preview (25).
    QTest::newRow("one term, ranked") << "invoice" << hits("1:140 4:125 3:25");
    // Uids 2 and 3 set no seen flag and is:read returns them, so a message is read by default;
    // is:unread therefore drops 3.
    QTest::newRow("term and is:unread") << "invoice is:unread" << hits("1:140 4:125");
    QTest::newRow("second term matches nothing") << "invoice zzz" << hits("");
    // With only a filter, each hit scores 1 and the order is by date: uid 1 (day 10) before 4 (day
    // 7).
    QTest::newRow("is:flagged, newest first") << "is:flagged" << hits("1:1 4:1");
    QTest::newRow("is:starred like is:flagged") << "is:starred" << hits("1:1 4:1");
    QTest::newRow("is:read") << "is:read" << hits("2:1 3:1");
    QTest::newRow("has:attachments") << "has:attachments" << hits("1:1 3:1");
    QTest::newRow("larger:5MB") << "larger:5MB" << hits("3:1");
    QTest::newRow("smaller:5mb") << "smaller:5mb" << hits("1:1 2:1 4:1");
    // An unreadable size sets no bound, so all four pass.
    QTest::newRow("larger:abc sets no limit") << "larger:abc" << hits("1:1 2:1 3:1 4:1");
    QTest::newRow("empty operator value") << "from:" << hits("1:1 2:1 3:1 4:1");
    QTest::newRow("whole operator token quoted") << "\"from:Ana Hoxha\"" << hits("1:1");
    // Both quoting forms give the value "Ana Hoxha". Uid 4's sender "Ana" does not contain it, so
    // only 1 matches.
    QTest::newRow("operator value quoted") << "from:\"Ana Hoxha\"" << hits("1:1");
    // from "Ana", term "hoxha": label contains (40) + address contains (50) + 5.
    QTest::newRow("unquoted value ends at the space") << "from:Ana Hoxha" << hits("1:95");
    // A subject that starts with the term scores 90; uid 2 is read and not flagged, so nothing is
    // added.
    QTest::newRow("without diacritics finds them") << "pershendetje" << hits("2:90");
    // "fature" finds "Faturë" in the body, which scores only 15.
    QTest::newRow("diacritics in the body") << "fature" << hits("2:15");
    QTest::newRow("folder:") << "folder:archive" << hits("3:1");
    QTest::newRow("account:") << "account:WORK" << hits("4:1");
    // Day 8 passes after:2026-12-08 and day 10 fails before:2026-12-10, leaving 2 and 3.
    QTest::newRow("after: and before:") << "after:2026-12-08 before:2026-12-10" << hits("2:1 3:1");
    // Uid 2, on day 9, is excluded, while days 8 and 7 remain.
    QTest::newRow("before: excludes its own instant") << "before:2026-12-09T12:00:00Z" << hits("3:1 4:1");
    QTest::newRow("to:") << "to:team" << hits("1:1");
    QTest::newRow("cc:") << "cc:boss" << hits("3:1");
    QTest::newRow("subject:") << "subject:weekly" << hits("3:1");
    QTest::newRow("body: reads preview and bodies") << "body:jeni" << hits("2:1");
    // A match in the recipients alone scores 40 and adds no bonus for unread or flagged.
    QTest::newRow("recipients score") << "team" << hits("1:40");
    QTest::newRow("account address scores") << "vontari" << hits("1:60 2:20 3:20");
    // A quoted phrase equal to the whole subject scores 120, as an exact subject does.
    QTest::newRow("phrase") << "\"weekly report\"" << hits("3:120");
}

void TstSmartMailSearch::search()
{
    QFETCH(QString, query);
    QFETCH(QStringList, hits);
    QCOMPARE(described(SmartMailSearch::search(corpus(), query, {}, {})), hits);
}

void TstSmartMailSearch::parse_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<ParsedMailSearch>("parsed");
    ParsedMailSearch words;
    words.terms = QStringList{QStringLiteral("hello"), QStringLiteral("world")};
    // Terms are lower-cased, and the double space adds no empty term.
    QTest::newRow("words in lower case") << "Hello  WORLD" << words;
    ParsedMailSearch phrase;
    phrase.terms = QStringList{QStringLiteral("hello world")};
    QTest::newRow("quoted phrase") << "\"Hello World\"" << phrase;
    ParsedMailSearch later;
    later.filter.from = QStringLiteral("Bea");
    // Operator names ignore case and the last one wins, while the value keeps its case: "Bea", not
    // "bea".
    QTest::newRow("a later operator replaces, value as typed") << "FROM:Ana from:Bea" << later;
    ParsedMailSearch flags;
    flags.filter.unreadOnly = true;
    flags.filter.pinnedOnly = true;
    flags.filter.snoozedOnly = true;
    QTest::newRow("flags ignore case") << "Is:Unread is:PINNED is:snoozed" << flags;
    ParsedMailSearch size;
    size.filter.largerThan = 1572864;
    size.filter.smallerThan = 512000;
    // 1.5 × 1048576 = 1572864 and 500 × 1024 = 512000, so units step by 1024.
    QTest::newRow("sizes") << "larger:1.5mb smaller:500KB" << size;
    ParsedMailSearch dates;
    dates.filter.after = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
    // The unreadable before: leaves that bound unset, while after: still takes midnight of its
    // date.
    QTest::newRow("bad date sets no limit") << "after:2026-01-01 before:soon" << dates;
    ParsedMailSearch unbalanced;
    unbalanced.terms = QStringList{QStringLiteral("\"ana"), QStringLiteral("hoxha")};
    // An unbalanced quote stays in the first term as a character, and the text splits at the
    // space.
    QTest::newRow("unbalanced quote") << "\"Ana Hoxha" << unbalanced;
    ParsedMailSearch unknown;
    unknown.terms = QStringList{QStringLiteral("is:important"), QStringLiteral("label:x")};
    // Unrecognised operators stay as whole, lower-cased terms.
    QTest::newRow("unknown operators are terms") << "is:important label:x" << unknown;
}

void TstSmartMailSearch::parse()
{
    QFETCH(QString, query);
    QFETCH(ParsedMailSearch, parsed);
    const ParsedMailSearch actual = SmartMailSearch::parse(query);
    QCOMPARE(actual.terms, parsed.terms);
    QVERIFY(actual.filter == parsed.filter);
}

void TstSmartMailSearch::parseSize_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<qint64>("bytes"); // -1: no limit
    QTest::newRow("no unit") << "10" << qint64(10);
    QTest::newRow("b") << "7b" << qint64(7);
    // Spaces around the number and unit are trimmed: 2 × 1024 = 2048.
    QTest::newRow("spaced KB") << " 2 KB " << qint64(2048);
    QTest::newRow("fraction") << "1.5mb" << qint64(1572864);
    QTest::newRow("gb") << "1GB" << qint64(1073741824);
    // 0.4 bytes rounds to 0, which is still a bound and not the -1 of no bound.
    QTest::newRow("rounded") << "0.4b" << qint64(0);
    QTest::newRow("word") << "abc" << qint64(-1);
    QTest::newRow("negative") << "-1" << qint64(-1);
    // An unknown unit gives no bound rather than a wrong one.
    QTest::newRow("other unit") << "5tb" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
}

void TstSmartMailSearch::parseSize()
{
    QFETCH(QString, value);
    QFETCH(qint64, bytes);
    // _parseSize returns an optional; value_or(-1) turns "no bound" into the -1 used in the table.
    QCOMPARE(SmartMailSearch::_parseSize(value).value_or(-1), bytes);
}

void TstSmartMailSearch::badInputNeverBreaks_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("hits");
    QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('x')) << 0;
    // 1250 × "invoice " is 10,000 characters; repeating one term changes nothing, and the same
    // three hits as "invoice" are found.
    QTest::newRow("10,000 characters of words") << QStringLiteral("invoice ").repeated(1250) << 3;
    // Only quotes gives no hits, unlike "from:" with an empty value, which keeps all four.
    QTest::newRow("only quotes") << "\"\"\"\"\"" << 0;
    QTest::newRow("emoji") << QStringLiteral("🎉 is:unread") << 0;
    QTest::newRow("right to left") << QStringLiteral("مرحبا שלום") << 0;
    // A size too large to hold does not fail: it sets no bound, and all four pass.
    QTest::newRow("size overflow") << "larger:99999999999999999999999gb" << 4;
}

void TstSmartMailSearch::badInputNeverBreaks()
{
    QFETCH(QString, query);
    QFETCH(int, hits);
    QCOMPARE(SmartMailSearch::search(corpus(), query, {}, {}).size(), hits);
}

// The server list repeats uid 1, adds an older and a newer message from "Ana Hoxha", and adds one
// from "Ana Other". The merge keeps the parsed filter, so "Ana Other" is dropped and uid 1 appears
// once. The rest sort newest first: day 20 (10), day 10 (1), day 2 (9).
void TstSmartMailSearch::mergeKeepsTheParsedFilterAndSortsByDate()
{
    const QList<UnifiedMailItem> items = corpus();
    const ParsedMailSearch parsed = SmartMailSearch::parse(QStringLiteral("from:\"Ana Hoxha\" invoice"));
    // Only uid 1 is searched locally, so the other hits can come only from the server list.
    const QList<ScoredMailItem> local = SmartMailSearch::search({items[0]}, parsed, {}, {});
    Fields older;
    older.uid = 9;
    older.subject = QStringLiteral("Old invoice");
    older.sender = QStringLiteral("Ana Hoxha");
    older.day = 2;
    Fields newer = older;
    newer.uid = 10;
    newer.day = 20;
    Fields otherSender = older;
    otherSender.uid = 11;
    otherSender.sender = QStringLiteral("Ana Other");
    const QList<UnifiedMailItem> server{items[0], SearchItems::item(older), SearchItems::item(newer),
                                        SearchItems::item(otherSender)};
    const QList<UnifiedMailItem> merged = SmartMailSearch::merge(local, server, parsed, {}, {});
    QStringList uids;
    for (const UnifiedMailItem &item : merged)
        uids << QString::number(*item.message().message().uid);
    QCOMPARE(uids, (QStringList{QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("9")}));
    // The repeated message keeps the key of uid 1 in INBOX.
    QCOMPARE(merged[1].uniqueKey(), kAnaKey);
}

void TstSmartMailSearch::mergeWithoutServerHitsKeepsScoreOrder()
{
    const ParsedMailSearch parsed = SmartMailSearch::parse(QStringLiteral("invoice"));
    const QList<ScoredMailItem> local = SmartMailSearch::search(corpus(), parsed, {}, {});
    // With no server hits, merge keeps the local score order: 1 (140), 4 (125), 3 (25). By date, 3
    // (day 8) would come before 4 (day 7).
    const QList<UnifiedMailItem> merged = SmartMailSearch::merge(local, {}, parsed, {}, {});
    QCOMPARE(merged.size(), 3);
    QCOMPARE(*merged[1].message().message().uid, 4); // score order, not date order
}

void TstSmartMailSearch::highlightEscapesTerms()
{
    // No terms, or only whitespace, gives no pattern at all.
    QVERIFY(!SmartMailSearch::highlightPattern({}).has_value());
    QVERIFY(!SmartMailSearch::highlightPattern({QStringLiteral("  ")}).has_value());
    // "." and "(c+" are matched literally and case is ignored: "A.B" matches, but "axb" does not.
    const auto pattern = SmartMailSearch::highlightPattern({QStringLiteral("a.b"), QStringLiteral("(c+")});
    QVERIFY(pattern && pattern->isValid());
    QVERIFY(pattern->match(QStringLiteral("x A.B y")).hasMatch());
    QVERIFY(!pattern->match(QStringLiteral("axb")).hasMatch());
    QCOMPARE(pattern->match(QStringLiteral("one (C+ two")).captured(0), QStringLiteral("(C+"));
}

void TstSmartMailSearch::highlightRanges_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("terms");
    QTest::addColumn<QStringList>("marked"); // the text of each range
    QTest::newRow("case") << "Invoice and INVOICE" << QStringList{"invoice"}
                          << QStringList{"Invoice", "INVOICE"};
    QTest::newRow("diacritics in the text")
        << "Përshëndetje nga Tirana" << QStringList{"pershendetje"} << QStringList{"Përshëndetje"};
    QTest::newRow("diacritics in the term")
        << "Pershendetje!" << QStringList{"përshëndetje"} << QStringList{"Pershendetje"};
    // U+0308 is the combining diaeresis, so "e" followed by it is a decomposed "ë". The marked
    // range must cover both code units.
    const QString decomposed = QStringLiteral("Fature") + QChar(0x0308);
    QTest::newRow("decomposed text") << decomposed + QStringLiteral(" e re") << QStringList{"fature"}
                                     << QStringList{decomposed};
    QTest::newRow("regular expression characters")
        << "price (a+b)* total" << QStringList{"(a+b)*"} << QStringList{"(a+b)*"};
    QTest::newRow("two terms") << "Ana Hoxha, Tirana" << QStringList{"ana", "tirana"}
                               << QStringList{"Ana", "Tirana"};
    // The emoji are surrogate pairs, and the range offsets must still land exactly on "festë".
    QTest::newRow("emoji around") << QStringLiteral("🎉 festë 🎉") << QStringList{"feste"}
                                  << QStringList{"festë"};
    QTest::newRow("no terms") << "anything" << QStringList{} << QStringList{};
}

void TstSmartMailSearch::highlightRanges()
{
    QFETCH(QString, text);
    QFETCH(QStringList, terms);
    QFETCH(QStringList, marked);
    QStringList actual;
    // Each range is a start and a length in the text's UTF-16 units, cut out with mid.
    for (const auto &[start, length] : SmartMailSearch::highlightRanges(text, terms))
        actual << text.mid(start, length);
    QCOMPARE(actual, marked);
}

QTEST_GUILESS_MAIN(TstSmartMailSearch)
#include "tst_smart_mail_search.moc"
