// Pasted signature HTML made safe and reduced to its body, and the text form derived from it; the editor's
// rules for what a save stores.
#include "mailbox/signatures/signature_editor.h"
#include "mailbox/signatures/signature_html.h"

#include <QTest>

// Data-driven checks of cleanSignatureHtml, signatureTextFromHtml and SignatureEditor::prepare.
class TestSignatureHtml : public QObject {
    Q_OBJECT

private slots:
    // Rows with a non-null expected string are compared exactly. The kept parts must appear as
    // written, and the gone parts must be absent in any letter case.
    void clean_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected"); // the whole result; a null string checks only the lists
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("gone");

        // QStringLiteral("") is empty but not null, so this row is compared exactly: input of
        // whitespace only cleans to an empty string.
        QTest::newRow("blank") << QStringLiteral("  \n\t ") << QStringLiteral("") << QStringList()
                               << QStringList();
        // Whitespace around a fragment is trimmed, and the fragment's own markup stays.
        QTest::newRow("fragment stays whole")
            << QStringLiteral(" <b>Ana Hoxha</b><br>Vontari sh.p.k. ")
            << QStringLiteral("<b>Ana Hoxha</b><br>Vontari sh.p.k.") << QStringList() << QStringList();
        // A whole document yields only the inner content of its body; the body's class goes with
        // the body tag, and the head with its title, meta, link and script is dropped.
        QTest::newRow("whole page gives its body")
            << QStringLiteral(
                   "<!DOCTYPE html><html><head><title>Firma</title><meta charset=\"utf-8\">"
                   "<link rel=\"stylesheet\" href=\"https://x.test/a.css\"><script>alert(1)</script>"
                   "</head><body class=\"sig\"><p>Ana</p></body></html>")
            << QStringLiteral("<p>Ana</p>") << QStringList() << QStringList();
        // The html, meta and link tags go even when there is no body; their contents are not kept.
        QTest::newRow("fragment loses html, meta and link tags")
            << QStringLiteral("<html><meta http-equiv=\"refresh\" content=\"0;url=https://evil.test\">"
                              "<link rel=\"import\" href=\"https://evil.test\"><i>Drita</i></html>")
            << QStringLiteral("<i>Drita</i>") << QStringList() << QStringList();
        // The head's style is dropped with the head, but a style inside the body stays with its
        // rule.
        QTest::newRow("style in the body stays")
            << QStringLiteral(
                   "<html><head><style>.a{color:red}</style></head><body><style>.b{color:blue}</style>"
                   "<p class=\"b\">Ana</p></body></html>")
            << QString()
            << QStringList{QStringLiteral("<style>"), QStringLiteral(".b"),
                           QStringLiteral("<p class=\"b\">Ana</p>")}
            << QStringList{QStringLiteral(".a")};
        // Remote and data: image URLs both stay, along with sizes and the table. The = in the data
        // URL comes back as &#61;, which is the form the kept list expects.
        QTest::newRow("table with a remote logo and an embedded image")
            << QStringLiteral(
                   "<table><tr><td><img src=\"https://cdn.vontari.test/logo.png\" width=\"120\"></td>"
                   "<td><img src=\"data:image/png;base64,iVBORw0KGgo=\" alt=\"x\"></td></tr></table>")
            << QString()
            << QStringList{QStringLiteral("src=\"https://cdn.vontari.test/logo.png\""),
                           QStringLiteral("width=\"120\""),
                           QStringLiteral("src=\"data:image/png;base64,iVBORw0KGgo&#61;\""),
                           QStringLiteral("<table>")}
            << QStringList();
        // Hostile input: nothing that runs, loads another document or sends a form survives.
        const QStringList active{
            QStringLiteral("<script"), QStringLiteral("javascript"), QStringLiteral("onerror"),
            QStringLiteral("onload"),  QStringLiteral("onclick"),    QStringLiteral("onmouseover"),
            QStringLiteral("<iframe"), QStringLiteral("<object"),    QStringLiteral("<embed"),
            QStringLiteral("<svg"),    QStringLiteral("<form"),      QStringLiteral("<input"),
            QStringLiteral("<base"),   QStringLiteral("<meta"),      QStringLiteral("expression(")};
        // Each hostile row must lose every active pattern in any letter case, and must still
        // contain its own kept parts.
        const auto hostile = [&](const char *name, const QString &html, const QStringList &kept) {
            QTest::newRow(name) << html << QString() << kept << active;
        };
        hostile(
            "event handlers",
            QStringLiteral("<b onclick=\"steal()\" onmouseover=alert(1)>Ana</b><img src=x onerror=alert(1)>"),
            {QStringLiteral("<b>Ana</b>")});
        hostile("body event handler",
                QStringLiteral("<html><body onload=\"alert(1)\"><b>Ana</b></body></html>"),
                {QStringLiteral("<b>Ana</b>")});
        // Covers mixed case, a leading space and an encoded tab inside the scheme; only the https
        // link keeps its href.
        hostile("javascript links",
                QStringLiteral(
                    "<a href=\"javascript:alert(1)\">a</a><a href=\" JaVaScRiPt:alert(1)\">b</a>"
                    "<a href=\"java&#x09;script:alert(1)\">c</a><a href=\"https://vontari.test\">d</a>"),
                {QStringLiteral("href=\"https://vontari.test\"")});
        // Tag pieces are nested so that removing the inner script leaves another script-like tag;
        // no "<script" may remain.
        hostile("split script tag", QStringLiteral("<scr<script>x</script>ipt>alert(1)</script><p>Ana</p>"),
                {QStringLiteral("<p>Ana</p>")});
        hostile(
            "frames, plugins and forms",
            QStringLiteral(
                "<iframe src=\"https://evil.test\"></iframe><object data=\"x.swf\"></object><embed src=\"x\">"
                "<form action=\"https://evil.test\"><input name=\"p\"><button>Go</button></form>Ana"),
            {QStringLiteral("Ana")});
        hostile("svg and base",
                QStringLiteral(
                    "<svg onload=alert(1)><circle r=\"5\"/></svg><base href=\"https://evil.test/\">Ana"),
                {QStringLiteral("Ana")});
        // Both the expression( and the javascript url in the style attribute must go, while the
        // div's text stays.
        hostile(
            "css scripts",
            QStringLiteral(
                "<div style=\"width:expression(alert(1));background:url(javascript:alert(1))\">Ana</div>"),
            {QStringLiteral("Ana")});
        // Comments go, including one that wraps a script.
        hostile("comment hiding a script",
                QStringLiteral("<!--<script>alert(1)</script>--><p>Ana</p><!-- x -->"),
                {QStringLiteral("<p>Ana</p>")});
    }
    void clean()
    {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, gone);
        const QString clean = cleanSignatureHtml(html);
        // A null expected string skips the exact comparison.
        if (!expected.isNull())
            QCOMPARE(clean, expected);
        for (const QString &part : kept)
            QVERIFY2(clean.contains(part), qPrintable(part + QStringLiteral(" missing in ") + clean));
        for (const QString &part : gone)
            QVERIFY2(!clean.contains(part, Qt::CaseInsensitive),
                     qPrintable(part + QStringLiteral(" survived in ") + clean));
        // Cleaning what was stored again (the editor shows it, the sync sends it) changes nothing.
        QCOMPARE(cleanSignatureHtml(clean), clean);
    }

    // Rows pair an HTML input with the plain text derived from it.
    void text_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString() << QString();
        // A br ends a line, while the text of adjacent cells is joined by one space.
        QTest::newRow("table: name and company lines, cells joined by a space")
            << QStringLiteral("<table><tr><td><b>Ana Hoxha</b><br>Vontari sh.p.k.</td><td>+355 69 000 "
                              "0000</td></tr></table>")
            << QStringLiteral("Ana Hoxha\nVontari sh.p.k. +355 69 000 0000");
        // Block elements, list items and br each end a line, and the empty paragraph and the
        // doubled br add no blank lines.
        QTest::newRow("blocks and breaks, blank lines dropped")
            << QStringLiteral(
                   "<div>Ana</div><p>  "
                   "</p><p>Drejtore<br/><br>Tiranë</p><h3>Vontari</h3><ul><li>a</li><li>b</li></ul>")
            << QStringLiteral("Ana\nDrejtore\nTiranë\nVontari\na\nb");
        // No-break spaces, tabs and runs of spaces collapse to one space, and the ends are
        // trimmed.
        QTest::newRow("spaces and no-break spaces collapse")
            << QStringLiteral("<p>Ana&nbsp;&nbsp;\t  Hoxha </p>") << QStringLiteral("Ana Hoxha");
        // "&amp;amp;" comes out as "&amp;", which shows that entities are decoded in a single
        // pass.
        QTest::newRow("references decoded once")
            << QStringLiteral("<p>Tom &amp;amp; Jerry &lt;b&gt; &quot;q&quot; &#39;a&#39; x = y</p>")
            << QStringLiteral("Tom &amp; Jerry <b> \"q\" 'a' x = y");
        // The contents of style and script give no text.
        QTest::newRow("style and script give no text")
            << QStringLiteral("<style>p{color:red}</style><p>Drita Çela</p><script>alert('x')</script>")
            << QStringLiteral("Drita Çela");
        // The head and its title give no text; only the body's lines remain.
        QTest::newRow("whole page")
            << QStringLiteral(
                   "<html><head><title>Firma</title></head><body><p>Përshëndetje,<br>Drita</p></body></html>")
            << QStringLiteral("Përshëndetje,\nDrita");
    }
    void text()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QCOMPARE(signatureTextFromHtml(html), text);
    }

    // Rows give the two field contents and the text and HTML a save is expected to store.
    void editorPrepare_data()
    {
        QTest::addColumn<QString>("textField");
        QTest::addColumn<QString>("htmlField");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        // Fields holding only whitespace store an empty text and an empty HTML.
        QTest::newRow("both empty") << QStringLiteral("  ") << QStringLiteral("\n") << QString() << QString();
        // The text is trimmed at both ends, keeping its inner newline; with no HTML, nothing is
        // derived.
        QTest::newRow("text only") << QStringLiteral("  Ana\nVontari \n") << QString()
                                   << QStringLiteral("Ana\nVontari") << QString();
        // An empty text field takes the text derived from the HTML, and the stored HTML is
        // cleaned, so the script goes.
        QTest::newRow("empty text takes the HTML's text")
            << QString() << QStringLiteral("<b>Ana</b><br>Vontari<script>x()</script>")
            << QStringLiteral("Ana\nVontari") << QStringLiteral("<b>Ana</b><br>Vontari");
        // A typed text is kept as it is even when it differs from the HTML's text; the HTML is
        // still cleaned.
        QTest::newRow("own text stays beside the HTML")
            << QStringLiteral("Ana H.") << QStringLiteral("<p onclick=\"x()\">Ana</p>")
            << QStringLiteral("Ana H.") << QStringLiteral("<p>Ana</p>");
    }
    void editorPrepare()
    {
        QFETCH(QString, textField);
        QFETCH(QString, htmlField);
        QFETCH(QString, text);
        QFETCH(QString, html);
        const SignatureDraft draft = SignatureEditor::prepare(textField, htmlField);
        QCOMPARE(draft.text, text);
        QCOMPARE(draft.html, html);
    }
};

QTEST_GUILESS_MAIN(TestSignatureHtml)
#include "tst_signature_html.moc"
