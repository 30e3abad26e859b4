// The processing steps for untrusted mail HTML, on top of the allowlist sanitiser.

#include "mail/protocol/html/mail_html_processor.h"

#include <QtTest>

namespace {
const QString blocked = QStringLiteral("External image blocked");
QString placeholder()
{
    return MailHtmlProcessor::placeholder(blocked);
}
} // namespace

class MailHtmlProcessorTest : public QObject {
    Q_OBJECT

private slots:
    void process_data();
    void process();
    void placeholderIsTheSpecifiedBlock();
    void hasRemoteImages_data();
    void hasRemoteImages();
    void deepNestingFinishes_data();
    void deepNestingFinishes();
    void hugeBodyFinishes();
};

void MailHtmlProcessorTest::process_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("removeTrackers");
    QTest::addColumn<bool>("loadRemote");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain paragraph") << "<p>Hello <b>world</b></p>" << true << false
                                     << "<p>Hello <b>world</b></p>";
    QTest::newRow("nul removed") << QString("<p>a") + QChar(0) + "b</p>" << true << false << "<p>ab</p>";
    QTest::newRow("script dropped") << "<p>x</p><script>alert(1)</script><p>y</p>" << true << true
                                    << "<p>x</p><p>y</p>";
    QTest::newRow("onclick and javascript link go even with remote images")
        << "<a href=\"javascript:alert(1)\" onclick=\"x()\">go</a>" << true << true << "<a>go</a>";
    QTest::newRow("protocol-relative image becomes placeholder")
        << "<p><img src=\"//cdn.example.com/a.png\"></p>" << false << false << "<p>" + placeholder() + "</p>";
    QTest::newRow("protocol-relative image made explicit when loading")
        << "<img src=\"//cdn.example.com/a.png\">" << false << true
        << "<img src=\"https://cdn.example.com/a.png\">";
    QTest::newRow("data image stays") << "<img src=\"data:image/png;base64,iVBORw0KGgo=\">" << true << false
                                      << "<img src=\"data:image/png;base64,iVBORw0KGgo&#61;\">";
    QTest::newRow("tracker of width 1 disappears without placeholder")
        << "<p>a<img src=\"https://t.example.com/p.gif\" width=\"1\" height=\"1\">b</p>" << true << false
        << "<p>ab</p>";
    QTest::newRow("sizes that only begin with 1 are no tracker")
        << "<img src=\"cid:a\" width=\"120\" height=\"100%\"><img src=\"cid:b\" height=\"16px\" "
           "width=\"1.5\">"
        << true << true
        << "<img src=\"cid:a\" width=\"120\" height=\"100%\"><img src=\"cid:b\" height=\"16px\" "
           "width=\"1.5\">";
    QTest::newRow("hidden tracker disappears")
        << "<p>a<img src=\"https://t.example.com/p.gif\" style=\"display:none\">b</p>" << true << true
        << "<p>ab</p>";
    QTest::newRow("tracker kept when not removing and loading")
        << "<img src=\"https://t.example.com/p.gif\" width=\"1\">" << false << true
        << "<img src=\"https://t.example.com/p.gif\" width=\"1\">";
    QTest::newRow("remote srcset behind a local candidate")
        << "<img src=\"a.png\" srcset=\"a.png 1x, https://x.example.com/b.png 2x\">" << false << false
        << placeholder();
    QTest::newRow("remote css url blocked")
        << "<div style=\"background-image: url('https://x.example.com/bg.png')\">t</div>" << false << false
        << "<div style=\"background-image: none\">t</div>";
    QTest::newRow("remote css url kept when loading")
        << "<div style=\"background: url(//x.example.com/bg.png)\">t</div>" << false << true
        << "<div style=\"background: url(//x.example.com/bg.png)\">t</div>";
    QTest::newRow("remote background attribute blocked")
        << "<table background=\"https://x.example.com/bg.png\"><tr><td>t</td></tr></table>" << false << false
        << "<table><tbody><tr><td>t</td></tr></tbody></table>";
    QTest::newRow("iframe form and meta gone")
        << "<meta http-equiv=\"refresh\" content=\"0;url=https://e.example\"><iframe "
           "src=\"https://e.example\">"
           "</iframe><form action=\"https://e.example\"><input name=\"q\"><button>Go</button></form><p>k</p>"
        << true << true << "<p>k</p>";
    QTest::newRow("style expression refused")
        << "<p style=\"width: expression(alert(1))\">k</p>" << true << true << "<p>k</p>";
    QTest::newRow("escaped javascript css url refused")
        << "<p style=\"background: url(\\6a avascript:alert(1))\">k</p>" << true << true << "<p>k</p>";
    QTest::newRow("mailto link kept") << "<a href=\"mailto:a@example.com\" target=\"_blank\">m</a>" << true
                                      << false << "<a href=\"mailto:a@example.com\" target=\"_blank\">m</a>";
    QTest::newRow("text cannot become markup") << "<p>&lt;img src=x onerror=alert(1)&gt;</p>" << true << true
                                               << "<p>&lt;img src&#61;x onerror&#61;alert(1)&gt;</p>";
    QTest::newRow("unknown element unwrapped")
        << "<o:p>Hi</o:p><custom-tag>there</custom-tag>" << true << false << "Hithere";
}

void MailHtmlProcessorTest::process()
{
    QFETCH(QString, html);
    QFETCH(bool, removeTrackers);
    QFETCH(bool, loadRemote);
    QFETCH(QString, expected);
    QCOMPARE(MailHtmlProcessor::process(html, removeTrackers, blocked, loadRemote).html, expected);
}

void MailHtmlProcessorTest::placeholderIsTheSpecifiedBlock()
{
    QCOMPARE(MailHtmlProcessor::placeholder("Imazh i jashtëm i bllokuar"),
             QString("<div class=\"vontari-remote-image-placeholder\">\n"
                     "  <div class=\"vontari-remote-image-icon\">&#128444;</div>\n"
                     "  <div>Imazh i jashtëm i bllokuar</div>\n"
                     "</div>\n"));
}

void MailHtmlProcessorTest::hasRemoteImages_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("expected");
    QTest::newRow("https img") << "<img alt=x src=\"https://a.example/x.png\">" << true;
    QTest::newRow("protocol-relative srcset") << "<source srcset='//a.example/x.png 2x'>" << true;
    QTest::newRow("css background") << "<td style=\"background-image: url('http://a.example/x.png')\">"
                                    << true;
    QTest::newRow("data img") << "<img src=\"data:image/png;base64,AA==\">" << false;
    QTest::newRow("cid img") << "<img src=\"cid:logo@x\">" << false;
    QTest::newRow("link only") << "<a href=\"https://a.example\">a</a>" << false;
}

void MailHtmlProcessorTest::hasRemoteImages()
{
    QFETCH(QString, html);
    QFETCH(bool, expected);
    QCOMPARE(MailHtmlProcessor::hasRemoteImages(html), expected);
}

void MailHtmlProcessorTest::deepNestingFinishes_data()
{
    QTest::addColumn<QString>("unit");
    QTest::newRow("tables") << "<table><tr><td>";
    QTest::newRow("divs") << "<div>";
    QTest::newRow("formatting") << "<b><i>";
    QTest::newRow("shallow tables") << "<table><tr><td>x</td></tr></table>";
}

void MailHtmlProcessorTest::deepNestingFinishes()
{
    QFETCH(QString, unit);
    const QString html = unit.repeated(50000) + "deep text";
    const QString out = MailHtmlProcessor::process(html, true, blocked, false).html;
    QVERIFY(out.contains("deep text"));
    QVERIFY(!out.contains("<script"));
}

void MailHtmlProcessorTest::hugeBodyFinishes()
{
    const QString paragraph =
        "<p style=\"color:#333\">A newsletter paragraph with <a href=\"https://e.example/"
        "x\">a link</a> and <img src=\"https://e.example/i.png\"> an image.</p>\n";
    const QString html = paragraph.repeated(5 * 1024 * 1024 / paragraph.size() + 1);
    QVERIFY(html.size() > 5 * 1024 * 1024);
    const QString out = MailHtmlProcessor::process(html, true, blocked, false).html;
    QVERIFY(out.contains("A newsletter paragraph"));
    QVERIFY(!out.contains("https://e.example/i.png"));
}

QTEST_GUILESS_MAIN(MailHtmlProcessorTest)
#include "tst_mail_html_processor.moc"
