// HtmlText and SafeText: HTML to plain text, entities, invisible characters, UTF-16 repair, preview cut,
// initials.

#include "mail/protocol/text/html_text.h"
#include "mail/protocol/text/safe_text.h"

#include <QtTest>

namespace {
// Builds a string from raw UTF-16 code units, which lets rows hold lone or misordered surrogates
// that no valid UTF-8 literal can express.
QString units(std::initializer_list<char16_t> codeUnits)
{
    QString out;
    for (char16_t u : codeUnits)
        out.append(QChar(u));
    return out;
}
} // namespace

class TextUtilsTest : public QObject {
    Q_OBJECT

private slots:
    void toPlain_data();
    void toPlain();
    void decodeEntities_data();
    void decodeEntities();
    void entityTableIsComplete();
    void wellFormed_data();
    void wellFormed();
    void wellFormedKeepsIntactText();
    void cut_data();
    void cut();
    void initial_data();
    void initial();
};

void TextUtilsTest::toPlain_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("plain");

    // A non-breaking space entity becomes an ordinary space, not U+00A0.
    QTest::newRow("nbsp becomes a plain space") << "a&nbsp;b"
                                                << "a b";
    // Entities missing from the decoder's table are left exactly as written.
    QTest::newRow("entity outside the table stays") << "I &hearts; it"
                                                    << "I &hearts; it";
    // A hex reference above U+FFFF decodes to a surrogate pair, two UTF-16 units.
    QTest::newRow("hex reference to an emoji") << "hi &#x1F600;" << QString::fromUtf8("hi \xF0\x9F\x98\x80");
    // References to surrogate code points stay as text because a lone surrogate is not a
    // character; 56320 below is 0xDC00.
    QTest::newRow("reference to a surrogate stays") << "x&#xD800;y"
                                                    << "x&#xD800;y";
    QTest::newRow("decimal reference to a surrogate stays") << "x&#56320;y"
                                                            << "x&#56320;y";
    // The head is dropped with its contents, so the title text never shows in the plain result.
    QTest::newRow("head with title dropped")
        << "<html><head><title>Secret title</title><meta charset=utf-8></head><body>Body</body></html>"
        << "Body";
    // Tag names match in any case, and a closing tag may have a space before '>'; each removed
    // block becomes a space, hence "A B".
    QTest::newRow("script and style removed, case-insensitive")
        << "<SCRIPT type=x>alert(1)</script >A<style>p{color:red}</STYLE>B"
        << "A B";
    // A block ends only at its own closing name: "</script>" does not end the style block, so "b"
    // is removed along with "a".
    QTest::newRow("block tag must close with the same name") << "<style>a</script>b</style>c"
                                                             << "c";
    QTest::newRow("xml block removed") << "<xml><o:p>office</o:p></xml>Text"
                                       << "Text";
    // A comment is removed even across a line break, and it leaves a space behind.
    QTest::newRow("multi-line comment removed") << "a<!-- line1\nline2 -->b"
                                                << "a b";
    QTest::newRow("tags become spaces") << "<p>one</p><p>two</p>"
                                        << "one two";
    // Runs of space, tab, CR and LF collapse to one space, and both ends are trimmed.
    QTest::newRow("whitespace collapsed and trimmed") << "  a \n\t\r b  "
                                                      << "a b";
    // The multi-byte spaces in this row count as whitespace and collapse with the ASCII space.
    QTest::newRow("unicode space collapsed") << QString::fromUtf8("a\xC2\xA0\xE2\x80\x83 b") << "a b";
    // Tags are stripped before entities are decoded, so escaped markup survives as literal text
    // instead of being removed.
    QTest::newRow("entities decoded after tags") << "&lt;b&gt;bold&lt;/b&gt;"
                                                 << "<b>bold</b>";
    // Decoding is a single pass: "&amp;lt;" yields "&lt;", not "<".
    QTest::newRow("no double decoding") << "&amp;lt;"
                                        << "&lt;";
    // Zero-width characters are removed outright, with no space left in their place.
    QTest::newRow("zero-width characters removed") << QString::fromUtf8("a\xE2\x80\x8B\xEF\xBB\xBF"
                                                                        "b")
                                                   << "ab";
    QTest::newRow("empty") << ""
                           << "";
}

void TextUtilsTest::toPlain()
{
    QFETCH(QString, html);
    QFETCH(QString, plain);
    QCOMPARE(HtmlText::toPlain(html), plain);
}

void TextUtilsTest::decodeEntities_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("decoded");

    QTest::newRow("named") << "&copy; &euro; &Ccedil;&euml;" << QString::fromUtf8("© € Çë");
    // Names are case-sensitive: "&AMP;" is not in the table, while "&Euml;" and "&euml;" are
    // separate entries.
    QTest::newRow("names are case-sensitive") << "&AMP; &Euml;" << QString::fromUtf8("&AMP; Ë");
    // These entities decode to nothing at all, not to a space.
    QTest::newRow("removed entities") << "a&zwnj;b&zwj;c&shy;d&lrm;e&rlm;f"
                                      << "abcdef";
    QTest::newRow("wide spaces become spaces") << "a&thinsp;b&ensp;c&emsp;d"
                                               << "a b c d";
    // Leading zeros are allowed in decimal references: "&#0233;" gives U+00E9.
    QTest::newRow("decimal") << "&#65;&#0233;" << QString::fromUtf8("Aé");
    // Only a lowercase x marks a hex reference; "&#X41;" is left as written.
    QTest::newRow("hex lower x only") << "&#x41;&#X41;"
                                      << "A&#X41;";
    QTest::newRow("beyond U+10FFFF stays") << "&#x110000;&#1114112;"
                                           << "&#x110000;&#1114112;";
    // A number too large for any integer type is kept as text rather than wrapping around.
    QTest::newRow("huge number stays") << "&#99999999999999999999;"
                                       << "&#99999999999999999999;";
    QTest::newRow("max code point") << "&#x10FFFF;" << QString::fromUcs4(U"\U0010FFFF");
    // Without the closing semicolon nothing is decoded.
    QTest::newRow("missing semicolon stays") << "&amp &lt"
                                             << "&amp &lt";
    QTest::newRow("one-letter name does not match") << "&a;"
                                                    << "&a;";
    QTest::newRow("unknown name stays") << "&hearts;&nosuchentity;"
                                        << "&hearts;&nosuchentity;";
    // Characters produced by numeric references are filtered like literal ones, so decoding must
    // happen before invisible characters are removed.
    QTest::newRow("invisible after decoding") << "a&#x200B;b&#xFEFF;c&#173;d"
                                              << "abcd";
    QTest::newRow("bidi controls removed") << QString::fromUtf8("\xE2\x80\xAE"
                                                                "evil\xE2\x80\xAC")
                                           << "evil";
}

void TextUtilsTest::decodeEntities()
{
    QFETCH(QString, text);
    QFETCH(QString, decoded);
    QCOMPARE(HtmlText::decodeEntities(text), decoded);
}

// Every name must decode to something other than itself; the grouped comparisons below then fix
// the exact output for the names not covered by other rows.
void TextUtilsTest::entityTableIsComplete()
{
    const QStringList names = {"nbsp",   "amp",    "lt",     "gt",    "quot",   "apos",   "zwnj",   "zwj",
                               "shy",    "lrm",    "rlm",    "ndash", "mdash",  "hellip", "bull",   "middot",
                               "lsquo",  "rsquo",  "sbquo",  "ldquo", "rdquo",  "bdquo",  "laquo",  "raquo",
                               "copy",   "reg",    "trade",  "euro",  "pound",  "yen",    "cent",   "deg",
                               "times",  "ccedil", "Ccedil", "euml",  "Euml",   "eacute", "egrave", "agrave",
                               "aacute", "uuml",   "ouml",   "auml",  "thinsp", "ensp",   "emsp"};
    // Pins the list length so that a name dropped from the list is noticed.
    QCOMPARE(names.size(), 47);
    for (const QString &name : names) {
        const QString entity = QLatin1Char('&') + name + QLatin1Char(';');
        QVERIFY2(HtmlText::decodeEntities(entity) != entity, qPrintable(name));
    }
    QCOMPARE(HtmlText::decodeEntities("&quot;&apos;&ndash;&mdash;&hellip;&bull;&middot;"),
             QString::fromUtf8("\"'–—…•·"));
    QCOMPARE(HtmlText::decodeEntities("&lsquo;&rsquo;&sbquo;&ldquo;&rdquo;&bdquo;&laquo;&raquo;"),
             QString::fromUtf8("‘’‚“”„«»"));
    QCOMPARE(HtmlText::decodeEntities("&reg;&trade;&pound;&yen;&cent;&deg;&times;"),
             QString::fromUtf8("®™£¥¢°×"));
    QCOMPARE(HtmlText::decodeEntities("&ccedil;&eacute;&egrave;&agrave;&aacute;&uuml;&ouml;&auml;"),
             QString::fromUtf8("çéèàáüöä"));
}

// Each unpaired surrogate unit becomes U+FFFD, and valid pairs are kept.
void TextUtilsTest::wellFormed_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("repaired");

    const QChar fffd(QChar::ReplacementCharacter);
    QTest::newRow("lone low surrogate") << units({u'a', 0xDC00, u'b'}) << QString(u'a') + fffd + u'b';
    QTest::newRow("high surrogate at end") << units({u'a', 0xD83D}) << QString(u'a') + fffd;
    QTest::newRow("high followed by a letter") << units({0xD83D, u'x'}) << QString(fffd) + u'x';
    // The first high unit is followed by another high unit, so it is replaced; the second high
    // pairs with the low unit and both stay.
    QTest::newRow("two highs then a low")
        << units({0xD83D, 0xD83D, 0xDE00}) << QString(fffd) + units({0xD83D, 0xDE00});
    // A low unit before a high unit is not a pair, so both are replaced.
    QTest::newRow("reversed pair") << units({0xDE00, 0xD83D}) << QString(fffd) + fffd;
}

void TextUtilsTest::wellFormed()
{
    QFETCH(QString, text);
    QFETCH(QString, repaired);
    QCOMPARE(SafeText::wellFormed(text), repaired);
}

void TextUtilsTest::wellFormedKeepsIntactText()
{
    const QString text = QString::fromUtf8("Përshëndetje 😀 ok");
    const QString out = SafeText::wellFormed(text);
    QCOMPARE(out, text);
    // Implicit sharing shows that a string needing no repair is returned without a copy.
    QVERIFY(out.isSharedWith(text)); // unchanged texts are not copied
}

// The cut keeps at most 130 UTF-16 units, and a surrogate pair that would be split is dropped
// whole.
void TextUtilsTest::cut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");

    const QString emoji = QString::fromUtf8("😀");
    QTest::newRow("short") << QString(10, u'a') << 10;
    QTest::newRow("exactly 130") << QString(130, u'a') << 130;
    QTest::newRow("131 plain") << QString(131, u'a') << 130;
    // 129 letters plus a pair make 131 units; keeping 130 would split the pair, so the result ends
    // at 129.
    QTest::newRow("pair starting at unit 130 of 131") << QString(129, u'a') + emoji << 129;
    // 128 letters plus a pair fill exactly 130 units, so the cut falls between the pair and "b".
    QTest::newRow("pair ending at unit 130") << QString(128, u'a') + emoji + u'b' << 130;
    // Here the pair starts after the limit, so all 130 letters are kept.
    QTest::newRow("pair starting at unit 131") << QString(130, u'a') + emoji << 130;
    QTest::newRow("empty") << QString() << 0;
}

void TextUtilsTest::cut()
{
    QFETCH(QString, text);
    QFETCH(int, length);
    const QString out = SafeText::cut(text);
    QCOMPARE(out.size(), length);
    // The result must also be a prefix of the input and well-formed, so a cut may only remove
    // units from the end.
    QCOMPARE(out, text.left(length));
    QCOMPARE(SafeText::wellFormed(out), out);
}

// Expected initial: the first letter or digit, uppercased, after skipping spaces, quotes and
// punctuation; the fallback is used when there is none.
void TextUtilsTest::initial_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fallback");
    QTest::addColumn<QString>("initial");

    QTest::newRow("letter") << "alice"
                            << "?"
                            << "A";
    QTest::newRow("leading space and quote") << "  \"bob\" <b@x.org>"
                                             << "?"
                                             << "B";
    QTest::newRow("digit") << "42 street"
                           << "?"
                           << "4";
    QTest::newRow("albanian letter") << QString::fromUtf8("ëndrra") << "?" << QString::fromUtf8("Ë");
    // A letter outside the BMP is returned as its full surrogate pair, two units, not as half of
    // it.
    QTest::newRow("letter outside the BMP") << QString::fromUtf8("𝒜bc") << "?" << QString::fromUtf8("𝒜");
    QTest::newRow("only punctuation") << "--- !!"
                                      << "?"
                                      << "?";
    QTest::newRow("empty with own fallback") << ""
                                             << "#"
                                             << "#";
    // The emoji is not a letter, so it is skipped and the following "x" is uppercased.
    QTest::newRow("emoji is not a letter") << QString::fromUtf8("😀x") << "?"
                                           << "X";
}

void TextUtilsTest::initial()
{
    QFETCH(QString, text);
    QFETCH(QString, fallback);
    QFETCH(QString, initial);
    QCOMPARE(SafeText::initial(text, fallback), initial);
}

QTEST_APPLESS_MAIN(TextUtilsTest)
#include "tst_text_utils.moc"
