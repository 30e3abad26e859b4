// Ordinary, harmless mail keeps its styles, document mode, attributes and content through the sanitiser,
// while the constructs that run code or load remote content are still removed.

#include "mail/protocol/html/css_filter.h"
#include "mail/protocol/html/html_limits.h"
#include "mail/protocol/html/mail_html_document.h"
#include "mail/protocol/html/mail_html_processor.h"
#include "mail/protocol/html/url_policy.h"

#include <QtTest>

#include <cstdio>
#include <optional>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
// This is the placeholder text passed to the processor for blocked images. Every row of this test
// uses the same text.
const QString blocked = QStringLiteral("External image blocked");

QString processed(const QString &html, bool loadRemote)
{
    return MailHtmlProcessor::process(html, true, blocked, loadRemote).html;
}
} // namespace

class MailHtmlFidelityTest : public QObject {
    Q_OBJECT

private slots:
    void cssFilter_data();
    void cssFilter();
    void styleSheetsThroughProcessing_data();
    void styleSheetsThroughProcessing();
    void doctype_data();
    void doctype();
    void htmlAndBodyAttributes_data();
    void htmlAndBodyAttributes();
    void urlPolicy_data();
    void urlPolicy();
    void elements_data();
    void elements();
    void attributes_data();
    void attributes();
    void dataUris_data();
    void dataUris();
    void cidWithEqualsSignResolves_data();
    void cidWithEqualsSignResolves();
    void bodyBeyondLimitsWritesNothing();
};

// refused true means CssFilter::clean returns no value. Otherwise expected is the exact cleaned
// text.
void MailHtmlFidelityTest::cssFilter_data()
{
    QTest::addColumn<QString>("css");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("expected");

    // The "<!--" and "-->" markers are removed, but the spaces inside them stay.
    QTest::newRow("comment markers around a style sheet")
        << "<!-- p.MsoNormal{margin:0cm} -->" << false << " p.MsoNormal{margin:0cm} ";
    // Taking out one marker joins its neighbours into a new marker. The removal repeats until none
    // remains, which here leaves only "x".
    QTest::newRow("markers removed until none is left") << "<!<!---->--x" << false << "x";
    // The CSS comment becomes a space, so "<!" and "--" stay apart and never form a new "<!--".
    QTest::newRow("markers formed by a removed comment stay apart") << "<!/**/--a" << false << "<! --a";
    // These rows expect that "expression" or "behavior" used as a class name or inside a property
    // name is not refused. Only the constructs in the rows further down cause a refusal.
    QTest::newRow("scroll-behavior") << "html{scroll-behavior:smooth}" << false
                                     << "html{scroll-behavior:smooth}";
    QTest::newRow("overscroll-behavior")
        << "body{overscroll-behavior: contain}" << false << "body{overscroll-behavior: contain}";
    QTest::newRow("class named expression")
        << ".expression-box{color:red}" << false << ".expression-box{color:red}";
    QTest::newRow("class named behavior with a pseudo-class")
        << ".behavior:hover{color:red}" << false << ".behavior:hover{color:red}";
    QTest::newRow("expression()") << "width: expression(alert(1))" << true << "";
    // Case, spaces, a comment between the name and the parenthesis, and a CSS hex escape inside
    // the name all still lead to a refusal.
    QTest::newRow("expression with space and comment") << "width: EXPRESSION /**/ (alert(1))" << true << "";
    QTest::newRow("escaped expression") << "width: e\\78 pression(alert(1))" << true << "";
    QTest::newRow("behavior property") << "p{behavior: url(x.htc)}" << true << "";
    QTest::newRow("-ms-behavior property") << "p{-ms-behavior:url(x.htc)}" << true << "";
    QTest::newRow("star-hack behavior") << "p{*behavior :url(x.htc)}" << true << "";
    // The check runs on the text after the markers are removed, so "java" and "script:" joined
    // across a removed marker are caught.
    QTest::newRow("script url joined by removed markers")
        << "p{background:url(java<!---->script:alert(1))}" << true << "";
    QTest::newRow("vbscript") << "p{background:url(vbscript:x)}" << true << "";
    QTest::newRow("livescript") << "p{background:url(livescript:x)}" << true << "";
    QTest::newRow("binding") << "p{-moz-binding:url(x.xml#b)}" << true << "";
    QTest::newRow("import") << "@import url(x.css);" << true << "";
    // A "</style>" sequence in CSS is refused, so the text can never close its style element
    // early.
    QTest::newRow("end of style element") << "p{}</style><p>" << true << "";
}

void MailHtmlFidelityTest::cssFilter()
{
    QFETCH(QString, css);
    QFETCH(bool, refused);
    QFETCH(QString, expected);
    const std::optional<QString> clean = CssFilter::clean(css, true);
    // The refused column is compared with the absence of a value, and the text is compared only
    // when there is one.
    QCOMPARE(!clean.has_value(), refused);
    if (clean)
        QCOMPARE(*clean, expected);
}

void MailHtmlFidelityTest::styleSheetsThroughProcessing_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");

    // Inside a style element the markers are removed but the newlines stay. media is kept while
    // type is dropped. A refused sheet removes the whole style element and leaves an empty head.
    QTest::newRow("word style sheet in comment markers")
        << "<html><head><style><!--\np.MsoNormal{margin:0cm;color:#1f497d}\n--></style></head>"
           "<body><p class=\"MsoNormal\">Hi</p></body></html>"
        << "<html><head><style>\np.MsoNormal{margin:0cm;color:#1f497d}\n</style></head>"
           "<body><p class=\"MsoNormal\">Hi</p></body></html>";
    QTest::newRow("print style sheet keeps its media")
        << "<html><head><style media=\"print\" type=\"text/css\">.screen{display:none}</style></head>"
           "<body>x</body></html>"
        << "<html><head><style media=\"print\">.screen{display:none}</style></head><body>x</body></html>";
    QTest::newRow("expression still refused in a style element")
        << "<html><head><style>p{width:expression(alert(1))}</style></head><body>x</body></html>"
        << "<html><head></head><body>x</body></html>";
}

void MailHtmlFidelityTest::styleSheetsThroughProcessing()
{
    QFETCH(QString, html);
    QFETCH(QString, expected);
    QCOMPARE(processed(html, false), expected);
}

void MailHtmlFidelityTest::doctype_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expectedStart");

    // The declaration is written again in a standard form: the name in lower case, public and
    // system identifiers kept, and the newline after it dropped. An identifier that contains a
    // quote falls back to the plain "<!DOCTYPE html>". A fragment loses its declaration, because
    // the reader's document writes its own.
    QTest::newRow("html5") << "<!DOCTYPE html><html><body>x</body></html>"
                           << "<!DOCTYPE html><html><head>";
    QTest::newRow("xhtml transitional")
        << "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
           "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n<html><body>x</body></html>"
        << "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
           "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\"><html><head>";
    QTest::newRow("public identifier only")
        << "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"><html><body>x</body></html>"
        << "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"><html><head>";
    QTest::newRow("system identifier only")
        << "<!DOCTYPE html SYSTEM \"about:legacy-compat\"><html><body>x</body></html>"
        << "<!DOCTYPE html SYSTEM \"about:legacy-compat\"><html><head>";
    QTest::newRow("identifier with a quote becomes the standard declaration")
        << "<!DOCTYPE html PUBLIC \"-//it's//EN\"><html><body>x</body></html>"
        << "<!DOCTYPE html><html><head>";
    QTest::newRow("no doctype, none written") << "<html><body>x</body></html>"
                                              << "<html><head>";
    QTest::newRow("fragment with doctype: the reader's document has its own") << "<!DOCTYPE html><p>x</p>"
                                                                              << "<p>x</p>";
}

void MailHtmlFidelityTest::doctype()
{
    QFETCH(QString, html);
    QFETCH(QString, expectedStart);
    const QString out = processed(html, false);
    QVERIFY2(out.startsWith(expectedStart), qPrintable(out));
    // Exactly one declaration is written when one is expected, and none otherwise, ignoring case.
    QCOMPARE(out.count(QStringLiteral("<!DOCTYPE"), Qt::CaseInsensitive), expectedStart.count("<!DOCTYPE"));
}

void MailHtmlFidelityTest::htmlAndBodyAttributes_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("loadRemote");
    QTest::addColumn<QString>("expected");

    // Only lang and dir survive on the html element. Values are escaped again, with " becoming
    // &quot; and = becoming &#61;.
    QTest::newRow("html keeps dir and lang only")
        << "<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"sq\" dir=\"rtl\" style=\"color:red\" "
           "onload=\"x()\"><body>x</body></html>"
        << false << "<html lang=\"sq\" dir=\"rtl\"><head></head><body>x</body></html>";
    QTest::newRow("html attribute values escaped")
        << "<html lang='a\"b=c'><body>x</body></html>" << false
        << "<html lang=\"a&quot;b&#61;c\"><head></head><body>x</body></html>";
    QTest::newRow("document body keeps margins and colours")
        << "<html><body bgcolor=\"#eeeeee\" leftmargin=\"0\" topmargin=\"0\" marginwidth=\"0\" "
           "marginheight=\"0\" onload=\"x()\">x</body></html>"
        << false
        << "<html><head></head><body bgcolor=\"#eeeeee\" leftmargin=\"0\" topmargin=\"0\" marginwidth=\"0\" "
           "marginheight=\"0\">x</body></html>";
    // In a fragment, the body start tag is written again with its allowed attributes, but the
    // expected output has no "</body>". onload is dropped from the attribute list.
    QTest::newRow("fragment body attributes in a body start tag")
        << "<body bgcolor=\"#eeeeee\" text=\"#333333\" link=\"#0000ee\" vlink=\"#551a8b\" alink=\"#ff0000\" "
           "leftmargin=\"0\" topmargin=\"0\" marginwidth=\"0\" marginheight=\"0\" class=\"c\" id=\"b\" "
           "dir=\"ltr\" "
           "lang=\"en\" style=\"margin:0\" onload=\"x()\"><p>x</p></body>"
        << false
        << "<body bgcolor=\"#eeeeee\" text=\"#333333\" link=\"#0000ee\" vlink=\"#551a8b\" alink=\"#ff0000\" "
           "leftmargin=\"0\" topmargin=\"0\" marginwidth=\"0\" marginheight=\"0\" class=\"c\" id=\"b\" "
           "dir=\"ltr\" "
           "lang=\"en\" style=\"margin:0\"><p>x</p>";
    // With loading allowed, the protocol-relative background is given an https: scheme. With
    // loading blocked, only the remote background is removed and bgcolor stays.
    QTest::newRow("fragment body background loaded when allowed")
        << "<body background=\"//img.example.com/bg.png\"><p>x</p></body>" << true
        << "<body background=\"https://img.example.com/bg.png\"><p>x</p>";
    QTest::newRow("fragment body remote background removed while blocked")
        << "<body background=\"https://img.example.com/bg.png\" bgcolor=\"#fff\"><p>x</p></body>" << false
        << "<body bgcolor=\"#fff\"><p>x</p>";
    // The body style goes through the CSS filter. When it is refused, only the style attribute
    // goes and the rest of the tag stays.
    QTest::newRow("fragment body style through the css filter")
        << "<body style=\"behavior:url(x.htc)\" bgcolor=\"#fff\">x</body>" << false
        << "<body bgcolor=\"#fff\">x";
    // When no attribute is allowed, the body start tag is left out entirely.
    QTest::newRow("fragment body with nothing allowed has no start tag")
        << "<body onload=\"x()\" xmlns:o=\"urn:o\"><p>x</p></body>" << false << "<p>x</p>";
    QTest::newRow("fragment without body tag") << "<p>x</p>" << false << "<p>x</p>";
}

void MailHtmlFidelityTest::htmlAndBodyAttributes()
{
    QFETCH(QString, html);
    QFETCH(bool, loadRemote);
    QFETCH(QString, expected);
    QCOMPARE(processed(html, loadRemote), expected);
}

void MailHtmlFidelityTest::urlPolicy_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("link");
    QTest::addColumn<QString>("expected"); // empty: refused

    // Schemes are written in lower case, so "FTPS" becomes "ftps". Schemes allowed for links, such
    // as ftp and webcal, are refused in the image context.
    QTest::newRow("ftp link") << "ftp://files.example.com/a.zip" << true << "ftp://files.example.com/a.zip";
    QTest::newRow("ftps link") << "FTPS://files.example.com/a" << true << "ftps://files.example.com/a";
    QTest::newRow("sms link") << "sms:+355691234567?body=hi" << true << "sms:+355691234567?body=hi";
    QTest::newRow("callto link") << "callto:someone" << true << "callto:someone";
    QTest::newRow("xmpp link") << "xmpp:a@example.com" << true << "xmpp:a@example.com";
    QTest::newRow("webcal link") << "webcal://cal.example.com/a.ics" << true
                                 << "webcal://cal.example.com/a.ics";
    QTest::newRow("geo link") << "geo:41.33,19.82" << true << "geo:41.33,19.82";
    QTest::newRow("mailto link") << "mailto:a@example.com" << true << "mailto:a@example.com";
    QTest::newRow("ftp image refused") << "ftp://files.example.com/a.png" << false << "";
    QTest::newRow("webcal image refused") << "webcal://cal.example.com/a" << false << "";
    QTest::newRow("javascript link") << "javascript:alert(1)" << true << "";
    QTest::newRow("vbscript link") << "vbscript:x" << true << "";
    QTest::newRow("livescript link") << "livescript:x" << true << "";
    QTest::newRow("file link") << "file:///etc/passwd" << true << "";
    // data: URLs are refused as links here, even for an image type.
    QTest::newRow("data link") << "data:image/png;base64,AAAA" << true << "";
    QTest::newRow("unknown scheme link") << "ms-settings:privacy" << true << "";
}

void MailHtmlFidelityTest::urlPolicy()
{
    QFETCH(QString, url);
    QFETCH(bool, link);
    QFETCH(QString, expected);
    const std::optional<QString> clean =
        UrlPolicy::clean(url, link ? UrlPolicy::Context::Link : UrlPolicy::Context::Image);
    // A refused URL gives an empty string, which matches the empty expected column.
    QCOMPARE(clean.value_or(QString()), expected);
}

void MailHtmlFidelityTest::elements_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");

    // Each element ends one of three ways: kept with its tags, unwrapped to its content, or
    // dropped together with its content.
    QTest::newRow("fieldset and legend kept") << "<fieldset><legend>Order</legend>3 items</fieldset>"
                                              << "<fieldset><legend>Order</legend>3 items</fieldset>";
    QTest::newRow("menu kept") << "<menu><li>One</li></menu>"
                               << "<menu><li>One</li></menu>";
    // Areas go through the link policy. The javascript: href is removed while alt and shape stay,
    // and onclick is dropped. target is still present at this stage, and MailHtmlDocument::build
    // removes target attributes later.
    QTest::newRow("image map kept, area through the link policy")
        << "<img src=\"m.png\" usemap=\"#m\"><map name=\"m\"><area shape=\"rect\" coords=\"0,0,10,10\" "
           "href=\"https://e.example/a\" alt=\"A\" target=\"_blank\" onclick=\"x()\">"
           "<area shape=\"circle\" coords=\"5,5,5\" href=\"javascript:alert(1)\" alt=\"B\"></map>"
        << "<img src=\"m.png\" usemap=\"#m\"><map name=\"m\"><area shape=\"rect\" coords=\"0,0,10,10\" "
           "href=\"https://e.example/a\" alt=\"A\" target=\"_blank\"><area shape=\"circle\" coords=\"5,5,5\" "
           "alt=\"B\"></map>";
    QTest::newRow("marquee unwrapped") << "<marquee behavior=\"scroll\">Sale</marquee>"
                                       << "Sale";
    QTest::newRow("dialog unwrapped") << "<dialog open>Note</dialog>"
                                      << "Note";
    QTest::newRow("output unwrapped") << "<output>42</output>"
                                      << "42";
    QTest::newRow("canvas fallback unwrapped") << "<canvas><p>Chart</p></canvas>"
                                               << "<p>Chart</p>";
    QTest::newRow("listing unwrapped") << "<listing>a  b</listing>"
                                       << "a  b";
    // The content of xmp and plaintext is raw text, so its markup comes out escaped instead of
    // becoming elements.
    QTest::newRow("xmp shows its text") << "<xmp><b>raw</b></xmp>"
                                        << "&lt;b&gt;raw&lt;/b&gt;";
    QTest::newRow("plaintext shows its text") << "<p>a</p><plaintext><i>rest"
                                              << "<p>a</p>&lt;i&gt;rest";
    QTest::newRow("unknown element unwrapped") << "<x-promo>Deal</x-promo>"
                                               << "Deal";
    // At the very start it is parsed in the head, where its text is moved out of it, as in the reader.
    QTest::newRow("noscript dropped") << "<p>a</p><noscript>Enable scripts</noscript>k"
                                      << "<p>a</p>k";
    QTest::newRow("template dropped") << "<template><p>t</p></template>k"
                                      << "k";
    QTest::newRow("iframe dropped") << "<iframe src=\"https://e.example\">f</iframe>k"
                                    << "k";
    QTest::newRow("object and embed dropped")
        << "<object data=\"x.swf\"><param name=\"a\" value=\"b\">o</object><embed src=\"x.swf\">k"
        << "k";
    QTest::newRow("form controls dropped")
        << "<form><input value=\"i\"><button>b</button><textarea>t</textarea><select><option>o</option>"
           "</select><datalist><option>d</option></datalist></form>k"
        << "k";
    QTest::newRow("media dropped") << "<video src=\"v.mp4\">v</video><audio src=\"a.mp3\">a</audio>k"
                                   << "k";
    QTest::newRow("svg dropped") << "<svg><a href=\"javascript:x\"><text>S</text></a></svg>k"
                                 << "k";
    QTest::newRow("math dropped") << "<math><mi>x</mi></math>k"
                                  << "k";
    QTest::newRow("title in body dropped") << "<title>T</title>k"
                                           << "k";
}

void MailHtmlFidelityTest::elements()
{
    QFETCH(QString, html);
    QFETCH(QString, expected);
    // Remote loading is on, so the differences in these rows come from how elements are handled,
    // not from the remote-image policy.
    QCOMPARE(processed(html, true), expected);
}

void MailHtmlFidelityTest::attributes_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");

    // The boolean hidden attribute is written with an empty value. The parser inserts tbody into
    // the table, so the expected output contains it.
    QTest::newRow("hidden preheader") << "<span hidden class=\"preheader\">Preview</span>"
                                      << "<span hidden=\"\" class=\"preheader\">Preview</span>";
    QTest::newRow("bordercolor on table cells")
        << "<table bordercolor=\"#ccc\"><tr bordercolor=\"#ddd\"><th bordercolor=\"#eee\">h</th>"
           "<td bordercolor=\"#fff\">d</td></tr></table>"
        << "<table bordercolor=\"#ccc\"><tbody><tr bordercolor=\"#ddd\"><th bordercolor=\"#eee\">h</th>"
           "<td bordercolor=\"#fff\">d</td></tr></tbody></table>";
    // bordercolor is allowed only on the table elements above, and the margin attributes only on
    // body.
    QTest::newRow("bordercolor elsewhere refused") << "<p bordercolor=\"#ccc\">p</p>"
                                                   << "<p>p</p>";
    QTest::newRow("body margins only on body") << "<p leftmargin=\"0\" marginwidth=\"0\">p</p>"
                                               << "<p>p</p>";
}

void MailHtmlFidelityTest::attributes()
{
    QFETCH(QString, html);
    QFETCH(QString, expected);
    QCOMPARE(processed(html, false), expected);
}

void MailHtmlFidelityTest::dataUris_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");

    // Embedded fonts and SVG images stay even with remote images blocked, and the quotes around
    // url() arguments are removed. A font is not accepted as an img source, text/html is refused
    // everywhere, and other data types in CSS are replaced by "none".
    QTest::newRow("woff2 font in a style sheet")
        << "<style>@font-face{font-family:B;src:url(data:font/woff2;base64,d09GMgAB) format('woff2')}</style>"
        << "<style>@font-face{font-family:B;src:url(data:font/woff2;base64,d09GMgAB) "
           "format('woff2')}</style>";
    QTest::newRow("legacy font types") << "<style>@font-face{src:url('data:application/font-woff;base64,AA'),"
                                          "url(\"data:application/x-font-ttf;base64,AA\")}</style>"
                                       << "<style>@font-face{src:url(data:application/font-woff;base64,AA),"
                                          "url(data:application/x-font-ttf;base64,AA)}</style>";
    QTest::newRow("svg image source") << "<img src=\"data:image/svg+xml;base64,PHN2Zy8+\" alt=\"logo\">"
                                      << "<img src=\"data:image/svg+xml;base64,PHN2Zy8+\" alt=\"logo\">";
    QTest::newRow("svg image in a style attribute")
        << "<div style=\"background-image:url('data:image/svg+xml;utf8,%3Csvg/%3E')\">d</div>"
        << "<div style=\"background-image:url(data:image/svg+xml;utf8,%3Csvg/%3E)\">d</div>";
    QTest::newRow("font is no image source") << "<img src=\"data:font/woff2;base64,AA\" alt=\"f\">"
                                             << "<img alt=\"f\">";
    QTest::newRow("html data image refused") << "<img src=\"data:text/html,<script>x</script>\" alt=\"h\">"
                                             << "<img alt=\"h\">";
    QTest::newRow("html data link refused") << "<a href=\"data:text/html;base64,PHNjcmlwdD4=\">l</a>"
                                            << "<a>l</a>";
    QTest::newRow("other data types refused in css")
        << "<p style=\"background:url(data:application/pdf;base64,AA)\">p</p>"
        << "<p style=\"background:none\">p</p>";
}

void MailHtmlFidelityTest::dataUris()
{
    QFETCH(QString, html);
    QFETCH(QString, expected);
    // Remote images blocked: embedded images and fonts are not remote and stay.
    QCOMPARE(processed(html, false), expected);
}

void MailHtmlFidelityTest::cidWithEqualsSignResolves_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("contentId");
    QTest::addColumn<QString>("expected");

    // The processor escapes "=" in attributes as "&#61;", and resolveCid still has to find the
    // resource. The id also differs in case from the stored "Part1". The expected data URI carries
    // the base64 of the bytes "PNG".
    QTest::newRow("equals sign in an image source") << "<img src=\"cid:part1=2E3@mail.example\">"
                                                    << "Part1=2E3@mail.example"
                                                    << "<img src=\"data:image/png;base64,UE5H\">";
    // "&amp;" in the style attribute has to be read as "&" for the id to match the stored
    // "a&b=c@x".
    QTest::newRow("ampersand and equals in a style url")
        << "<div style=\"background:url(cid:a&amp;b=c@x)\">d</div>"
        << "a&b=c@x"
        << "<div style=\"background:url(data:image/png;base64,UE5H)\">d</div>";
    // An id that matches nothing is left with its "=" still escaped.
    QTest::newRow("other identifier stays") << "<img src=\"cid:a=b@x\">"
                                            << "a=c@x"
                                            << "<img src=\"cid:a&#61;b@x\">";
}

void MailHtmlFidelityTest::cidWithEqualsSignResolves()
{
    QFETCH(QString, html);
    QFETCH(QString, contentId);
    QFETCH(QString, expected);
    MailAttachmentItem resource;
    resource.contentId = contentId;
    resource.mimeType = QStringLiteral("image/png");
    resource.data = QByteArray("PNG");
    // The processed output, not the raw input, is passed to resolveCid, which is the order the
    // reader uses.
    const QString out = processed(html, false);
    QCOMPARE(MailHtmlDocument::resolveCid(out, {resource}), expected);
}

void MailHtmlFidelityTest::bodyBeyondLimitsWritesNothing()
{
#ifdef Q_OS_UNIX
    // The nesting is 10 levels past the limit estimate. The row expects the processor to fall back
    // to showing the text in a pre-wrap div.
    const QString html = QStringLiteral("<div>").repeated(HtmlLimits::maxNestingEstimate + 10) + "deep";
    QTemporaryFile capture;
    QVERIFY(capture.open());
    // stdout is flushed before the redirect, so earlier buffered output does not end up in the
    // capture file, and flushed again before restoring, so anything written during processing
    // reaches the file.
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    QVERIFY(saved >= 0);
    QVERIFY(dup2(capture.handle(), STDOUT_FILENO) >= 0);
    const QString out = processed(html, false);
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    QVERIFY(out.contains("deep"));
    QVERIFY(out.startsWith("<div style=\"white-space: pre-wrap\">"));
    // An empty capture file means processing wrote nothing to standard output.
    QCOMPARE(QFileInfo(capture.fileName()).size(), 0);
#else
    // The capture relies on dup and dup2, so other platforms skip this test.
    QSKIP("standard output is captured on Unix only");
#endif
}

QTEST_GUILESS_MAIN(MailHtmlFidelityTest)
#include "tst_mail_html_fidelity.moc"
