// The quoted earlier message below a reply or a forward: header lines in both languages, the plain and the
// HTML block, the earlier message's style sheets kept inside the quote, and remote images left out unless
// allowed. Runs in the Europe/Tirane time zone (CMakeLists.txt).

#include "foundation/localization.h"
#include "mailbox/compose/compose_bodies.h"
#include "mailbox/compose/quoted_styles.h"
#include "mailbox/compose/reply_quote.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

namespace {

// Tests ReplyQuote and QuotedStyles: the date text, the attribution and forward header lines in
// each language, the plain and HTML quote blocks, how the earlier message's body is cut out of its
// HTML document, and how its style sheets are rewritten so every selector starts with the quote
// container. The container string is the prefix that both the scoping rows and the end-to-end
// check expect. The message helper fills only the fields these functions read, and selectorsIn
// pulls selectors back out of composed HTML so every one of them can be checked.
const QString container = QStringLiteral(".vontari-quote > blockquote");

// Every message shares one subject; the HTML body is set only when given, so an empty html leaves
// a text-only message, and inline_ holds the attachments that the images test refers to by content
// id.
MailMessageItem message(const QString &sender, const QString &senderEmail, std::optional<QDateTime> date,
                        const QString &to, const QString &text, const QString &html = {},
                        const QList<MailAttachmentItem> &inline_ = {})
{
    MailMessageItem::Fields fields;
    fields.sender = sender;
    fields.senderEmail = senderEmail;
    fields.subject = QStringLiteral("Takimi i së hënës");
    fields.receivedAt = std::move(date);
    fields.message.toHeader = to;
    fields.cachedBodyText = text;
    if (!html.isEmpty())
        fields.cachedBodyHtml = html;
    fields.inlineResources = inline_;
    return MailMessageItem(fields);
}

// Builds a time in the process's local zone, so the date text shows it without shifting.
QDateTime localTime(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// Every selector of every style sheet in html, one list entry per selector.
QStringList selectorsIn(const QString &html)
{
    // The lazy match keeps two style elements in one document as separate matches, and [\s\S] lets
    // a sheet span lines.
    static const QRegularExpression sheet(QStringLiteral("<style[^>]*>([\\s\\S]*?)</style>"));
    // Takes the text before each opening brace, a selector list or an at-rule prelude; because
    // braces are excluded, a match restarts after each closing brace.
    static const QRegularExpression prelude(QStringLiteral("([^{}]+)\\{"));
    QStringList out;
    for (const QRegularExpressionMatch &s : sheet.globalMatch(html)) {
        for (const QRegularExpressionMatch &p : prelude.globalMatch(s.captured(1))) {
            const QString text = p.captured(1).trimmed();
            // At-rule preludes such as @media are skipped, while the rules nested inside them are
            // still found after the at-rule's own opening brace.
            if (text.startsWith(u'@'))
                continue;
            // Each comma-separated selector becomes its own entry.
            for (const QString &selector : text.split(u','))
                out.append(selector.trimmed());
        }
    }
    return out;
}

} // namespace

class ReplyQuoteTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { AppText::use(QStringLiteral("en")); }

    void date_data()
    {
        QTest::addColumn<std::optional<QDateTime>>("time");
        QTest::addColumn<QString>("text");
        // A missing time and an invalid one both give an empty text.
        QTest::newRow("absent") << std::optional<QDateTime>() << "";
        QTest::newRow("invalid") << std::optional<QDateTime>(QDateTime()) << "";
        // Day comes before month, each padded to two digits, followed by a 24-hour time.
        QTest::newRow("local, padded") << std::optional(localTime(2025, 3, 5, 9, 7)) << "05/03/2025 09:07";
        // A UTC time is converted to the local zone first: 23:30 UTC becomes 00:30 at one hour
        // ahead, rolling day, month and year over.
        QTest::newRow("UTC shown in local time")
            << std::optional(QDateTime(QDate(2025, 12, 31), QTime(23, 30), Qt::UTC)) << "01/01/2026 00:30";
        // In summer the offset is two hours, so 10:00 UTC shows as 12:00.
        QTest::newRow("summer time") << std::optional(QDateTime(QDate(2025, 7, 1), QTime(10, 0), Qt::UTC))
                                     << "01/07/2025 12:00";
    }
    void date()
    {
        QFETCH(std::optional<QDateTime>, time);
        QFETCH(QString, text);
        QCOMPARE(ReplyQuote::_date(time), text);
    }

    void headerLines_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("isForward");
        QTest::addColumn<MailMessageItem>("source");
        QTest::addColumn<QStringList>("lines");
        const auto dated = std::optional(localTime(2025, 3, 5, 9, 7));
        // anaTo differs only by a To header, undated has no time, and bare uses the address as its
        // sender name.
        const MailMessageItem ana = message("Ana Berisha", "ana@example.al", dated, {}, "Hi");
        const MailMessageItem anaTo =
            message("Ana Berisha", "ana@example.al", dated, "Blerim <blerim@example.al>", "Hi");
        const MailMessageItem undated = message("Ana Berisha", "ana@example.al", std::nullopt, {}, "Hi");
        const MailMessageItem bare = message("ana@example.al", "ana@example.al", dated, {}, "Hi");

        QTest::newRow("reply en") << "en" << false << ana
                                  << QStringList{"On 05/03/2025 09:07, Ana Berisha <ana@example.al> wrote:"};
        QTest::newRow("reply sq") << "sq" << false << ana
                                  << QStringList{"Më 05/03/2025 09:07, Ana Berisha <ana@example.al> shkroi:"};
        QTest::newRow("reply without a date en")
            << "en" << false << undated << QStringList{"Ana Berisha <ana@example.al> wrote:"};
        QTest::newRow("reply without a date sq")
            << "sq" << false << undated << QStringList{"Ana Berisha <ana@example.al> shkroi:"};
        // When the name equals the address, the name is left out and only the bracketed address
        // remains.
        QTest::newRow("sender known only by address")
            << "en" << false << bare << QStringList{"On 05/03/2025 09:07, <ana@example.al> wrote:"};
        // A forward lists From, Date and Subject and adds To only when the source has a To header;
        // the last row shows that a missing date drops the Date line.
        QTest::newRow("forward without To en")
            << "en" << true << ana
            << QStringList{"---------- Forwarded message ----------", "From: Ana Berisha <ana@example.al>",
                           "Date: 05/03/2025 09:07", "Subject: Takimi i së hënës"};
        QTest::newRow("forward with To sq")
            << "sq" << true << anaTo
            << QStringList{"---------- Mesazh i përcjellë ----------", "Nga: Ana Berisha <ana@example.al>",
                           "Data: 05/03/2025 09:07", "Subjekti: Takimi i së hënës",
                           "Për: Blerim <blerim@example.al>"};
        QTest::newRow("forward without a date")
            << "en" << true << undated
            << QStringList{"---------- Forwarded message ----------", "From: Ana Berisha <ana@example.al>",
                           "Subject: Takimi i së hënës"};
    }
    void headerLines()
    {
        QFETCH(QString, language);
        QFETCH(bool, isForward);
        QFETCH(MailMessageItem, source);
        QFETCH(QStringList, lines);
        AppText::use(language);
        QCOMPARE(ReplyQuote::headerLines(source, isForward), lines);
    }

    void plain_data()
    {
        QTest::addColumn<bool>("isForward");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("quoted");
        // The source has no date, so neither header has a date part; forward lines end with a
        // blank line before the body.
        const QString reply = QStringLiteral("Ana Berisha <ana@example.al> wrote:\n");
        const QString forward = QStringLiteral("---------- Forwarded message ----------\n"
                                               "From: Ana Berisha <ana@example.al>\n"
                                               "Subject: Takimi i së hënës\n\n");
        // Every body line gets the "> " prefix, the empty one included, so it becomes "> " with a
        // trailing space; no newline follows the last line.
        QTest::newRow("reply, an empty line between two")
            << false << "Hello\n\nBye" << reply + "> Hello\n> \n> Bye";
        QTest::newRow("reply, one line") << false << "Po" << reply + "> Po";
        // A forward copies the body unchanged, even lines that already start with >.
        QTest::newRow("forward keeps the body")
            << true << "Hello\n\n> old\nBye" << forward + "Hello\n\n> old\nBye";
    }
    void plain()
    {
        QFETCH(bool, isForward);
        QFETCH(QString, body);
        QFETCH(QString, quoted);
        const MailMessageItem source = message("Ana Berisha", "ana@example.al", std::nullopt, {}, body);
        QCOMPARE(ReplyQuote::plain(source, isForward), quoted);
    }

    // The header is escaped in the HTML block only; the blockquote's look differs between reply and forward;
    // a text-only message is quoted as escaped pre-wrapped text.
    void htmlShell_data()
    {
        QTest::addColumn<bool>("isForward");
        QTest::addColumn<QString>("blockquoteStyle");
        QTest::newRow("reply") << false << "margin:0 0 0 .8ex;border-left:2px solid #c8ccd4;padding-left:1ex";
        QTest::newRow("forward") << true << "margin:0;padding:0";
    }
    void htmlShell()
    {
        QFETCH(bool, isForward);
        QFETCH(QString, blockquoteStyle);
        // Both sender name and body contain &, < and >, so the expected HTML shows exactly where
        // escaping happens.
        const MailMessageItem source =
            message("Ana <Shefja> & Co", "ana@example.al", std::nullopt, {}, "1 < 2 & <b>not bold</b>");
        const QString html = ReplyQuote::html(source, isForward, false);
        // Escapes & before < and > so the entities just added are not escaped again, then joins
        // the lines with <br>.
        const QString header = ReplyQuote::headerLines(source, isForward)
                                   .replaceInStrings("&", "&amp;")
                                   .replaceInStrings("<", "&lt;")
                                   .replaceInStrings(">", "&gt;")
                                   .join("<br>");
        // A text-only body is quoted inside a pre-wrap div so its line breaks survive, with its
        // markup shown as text.
        QCOMPARE(html, "<div class=\"vontari-quote\" style=\"margin-top:18px\">"
                       "<div style=\"color:#5f6368;font-size:13px;margin:0 0 8px\">" +
                           header + "</div><blockquote type=\"cite\" style=\"" + blockquoteStyle +
                           "\"><div style=\"white-space:pre-wrap\">1 &lt; 2 &amp; &lt;b&gt;not bold&lt;/b&gt;"
                           "</div></blockquote></div>");
        // The plain form keeps the sender name unescaped.
        QVERIFY(ReplyQuote::plain(source, isForward).contains("Ana <Shefja> & Co <ana@example.al>"));
    }

    void bodyOf_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("body");
        // Style sheets before the body move in front of its content, and the body tag itself is
        // dropped.
        QTest::newRow("head style travels in front")
            << "<style>p{color:red}</style><body class=\"x\"><p>Hi</p></body>"
            << "<style>p{color:red}</style><p>Hi</p>";
        // When the body has its own style element, sheets before it are not carried along.
        QTest::newRow("a body with its own style is taken alone")
            << "<style>p{color:red}</style><body><style>b{}</style><p>Hi</p></body>"
            << "<style>b{}</style><p>Hi</p>";
        // Tag names match in any case, attributes and a space before > are accepted, and the
        // newline between the sheets is dropped.
        QTest::newRow("two head sheets in order")
            << "<STYLE>a{}</STYLE>\n<style media=\"screen\">b{}</style ><BODY><p>x</p>"
            << "<STYLE>a{}</STYLE><style media=\"screen\">b{}</style ><p>x</p>";
        // Without a body tag, only the html and head tags are removed and everything else is kept.
        QTest::newRow("no body: only html and head tags go")
            << "<html lang=\"sq\"><head></head><div>Tung</div></html>"
            << "<div>Tung</div>";
    }
    void bodyOf()
    {
        QFETCH(QString, html);
        QFETCH(QString, body);
        QCOMPARE(ReplyQuote::_bodyOf(html), body);
    }

    void scopeCss_data()
    {
        QTest::addColumn<QString>("css");
        QTest::addColumn<QString>("scoped");
        const QString c = container;
        // Each selector gets the container and a space in front.
        QTest::newRow("plain rule") << "p{color:red}" << c + " p{color:red}";
        QTest::newRow("selector list") << "h1, .x > td{margin:0}" << c + " h1, " + c + " .x > td{margin:0}";
        // html, body and :root, in any case, turn into the container itself, and a body ahead of a
        // descendant is replaced by the container.
        QTest::newRow("document elements become the container")
            << "html,body{background:#eee} :root{color:red} BODY table{width:100%}"
            << c + ", " + c + "{background:#eee}" + c + "{color:red}" + c + " table{width:100%}";
        // A child combinator after body stays attached to the container.
        QTest::newRow("child of body") << "body > table{width:100%}" << c + " > table{width:100%}";
        // A sibling of body becomes a descendant of the container, so the rule cannot select
        // outside the quote.
        QTest::newRow("sibling of body never reaches out") << "body ~ p{color:red}" << c + " p{color:red}";
        // A selector that puts a condition on body itself is dropped with its rule, while the
        // following rule stays.
        QTest::newRow("condition on body: dropped") << "body.dark p{color:white} p{x:y}" << c + " p{x:y}";
        QTest::newRow("universal") << "*{font-family:Comic Sans MS}" << c + " *{font-family:Comic Sans MS}";
        // Only the whole name body is replaced; bodyx is an ordinary element.
        QTest::newRow("element named like body") << "bodyx{a:b}" << c + " bodyx{a:b}";
        // Commas inside parentheses or quotes do not split the selector list.
        QTest::newRow("comma inside :is and strings")
            << "a:is(.b,.c), [title=\"x,y\"]{a:b}" << c + " a:is(.b,.c), " + c + " [title=\"x,y\"]{a:b}";
        // @media keeps its condition, and the rules inside are scoped the same way.
        QTest::newRow("media query scoped inside")
            << "@media (max-width:600px){body{padding:0} .col{width:100%}}"
            << "@media (max-width:600px){" + c + "{padding:0}" + c + " .col{width:100%}}";
        // At-rules that act on the whole document are dropped, leaving only the ordinary rule.
        QTest::newRow("whole-document at-rules dropped")
            << "@import url(x.css); @charset \"utf-8\"; @font-face{font-family:Arial;src:none} "
               "@page{margin:0} @keyframes k{from{opacity:0}} p{a:b}"
            << c + " p{a:b}";
        // A rule with another rule nested in its block is dropped whole.
        QTest::newRow("nested rule dropped") << "p{color:red; div{color:blue}} i{a:b}" << c + " i{a:b}";
        // A selector that starts with a combinator has nothing to attach to, so both rules vanish
        // and the output is empty.
        QTest::newRow("leading combinator dropped") << "> p{a:b} + p{a:b}"
                                                    << "";
        // A rule missing its closing brace is dropped, while the rules before it are kept.
        QTest::newRow("unterminated rule dropped") << "p{a:b} div{color:red" << c + " p{a:b}";
        QTest::newRow("stray closing brace") << "} p{a:b}" << c + " p{a:b}";
        // A brace inside a quoted value neither ends the block nor is changed.
        QTest::newRow("brace inside a string")
            << "p::after{content:\"}\"} i{a:b}" << c + " p::after{content:\"}\"}" + c + " i{a:b}";
    }
    void scopeCss()
    {
        QFETCH(QString, css);
        QFETCH(QString, scoped);
        QCOMPARE(QuotedStyles::scopeCss(css, container), scoped);
    }

    // A style sheet of the quoted message, processed as any mail HTML, reaches only inside the quote: in the
    // composed message the user's own text keeps its look while the quoted text keeps the sheet's.
    void stylesStayInsideTheQuote()
    {
        // The sheet colours div and p red, sets a body font size and embeds a font face that must
        // not survive.
        const QString html = QStringLiteral(
            "<html><head><style>div, p {color:#ff0000} body {font-size:40px} "
            "@font-face {font-family: Arial; src: url(data:font/woff2;base64,AAAA)}</style></head>"
            "<body><p>Quoted words</p></body></html>");
        const ComposeQuote quote{message("Ana", "ana@example.al", std::nullopt, {}, "Quoted words", html)};
        // bodies.html is the complete HTML holding the user's text followed by the quote.
        const ComposedBodies bodies = ComposeBodies::compose("My own words", {}, true, quote);

        // Every selector left anywhere in the composed HTML must begin with the container, so no
        // rule reaches the user's text.
        for (const QString &selector : selectorsIn(bodies.html))
            QVERIFY2(selector.startsWith(container), qPrintable(selector));
        QVERIFY(!bodies.html.contains("@font-face"));

        QTextDocument document;
        // QTextDocument applies the style sheets while parsing, giving an independent check of
        // which text they colour.
        document.setHtml(bodies.html);
        QColor own;
        QColor quoted;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            // Reads the colour of the first fragment in each block, matching blocks by their exact
            // text.
            const QColor color = block.begin().fragment().charFormat().foreground().color();
            if (block.text() == "My own words")
                own = color;
            if (block.text() == "Quoted words")
                quoted = color;
        }
        // A valid colour shows the user's block was found, and it must differ from the sheet's
        // red.
        QVERIFY(own.isValid());
        QCOMPARE(quoted, QColor("#ff0000"));
        QVERIFY(own != QColor("#ff0000"));
    }

    // Remote images are left out of the quote unless the user allowed them for that message; inline images
    // travel as data; tracking pixels never.
    void images_data()
    {
        QTest::addColumn<bool>("loadRemote");
        QTest::newRow("not allowed") << false;
        QTest::newRow("allowed") << true;
    }
    void images()
    {
        QFETCH(bool, loadRemote);
        // The source holds a remote CSS background, a remote image, a one-by-one pixel image and
        // an inline image referenced by content id.
        const QString html =
            QStringLiteral("<body><p style=\"background:url(https://img.example/bg.png)\">Hi</p>"
                           "<img src=\"https://img.example/photo.png\" alt=\"photo\">"
                           "<img src=\"https://track.example/p.gif\" width=\"1\" height=\"1\">"
                           "<img src=\"cid:logo@example.al\" alt=\"logo\"></body>");
        // The attachment's content id matches the cid reference in the HTML.
        const MailAttachmentItem logo{"logo.png", "image/png", 6, QByteArray("\x89PNG\r\n", 6),
                                      "logo@example.al"};
        const MailMessageItem source = message("Ana", "ana@example.al", std::nullopt, {}, "Hi", html, {logo});
        const QString quoted = ReplyQuote::html(source, false, loadRemote);

        // Remote images, in img tags and in CSS urls alike, appear only when allowed.
        QCOMPARE(quoted.contains("https://img.example/photo.png"), loadRemote);
        QCOMPARE(quoted.contains("https://img.example/bg.png"), loadRemote);
        // The one-pixel image is left out even when remote images are allowed.
        QVERIFY(!quoted.contains("track.example"));
        // Images that are left out leave no placeholder in the quote.
        QVERIFY(!quoted.contains("vontari-remote-image-placeholder"));
        // The cid image is replaced by the attachment's bytes as a base64 data URL, and no cid:
        // reference remains.
        QVERIFY(quoted.contains("data:image/png;base64," + QByteArray("\x89PNG\r\n", 6).toBase64()));
        QVERIFY(!quoted.contains("cid:"));
    }
};

// Unlike the app-less variant, QTEST_MAIN creates an application object with GUI support for the
// QTextDocument check.
QTEST_MAIN(ReplyQuoteTest)
#include "tst_reply_quote.moc"
