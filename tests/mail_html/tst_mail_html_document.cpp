// The locked-down reader document and inline-image resolution.

#include "mail/protocol/html/mail_html_document.h"

#include <QtTest>

namespace {
// This builds an attachment that can be resolved by content id. Its size comes from the data, and
// its file name is the same for every attachment.
MailAttachmentItem inlineImage(const QString &contentId, const QByteArray &data, const QString &mimeType)
{
    MailAttachmentItem item;
    item.fileName = "inline";
    item.mimeType = mimeType;
    item.size = data.size();
    item.data = data;
    item.contentId = contentId;
    return item;
}
} // namespace

class MailHtmlDocumentTest : public QObject {
    Q_OBJECT

private slots:
    void resolveCid_data();
    void resolveCid();
    void fragmentBecomesDocument_data();
    void fragmentBecomesDocument();
    void headGoesIntoExistingDocument_data();
    void headGoesIntoExistingDocument();
    void darkInversion();
    void targetsRemoved();
};

void MailHtmlDocumentTest::resolveCid_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");
    // The expected replacement is a data URI made from the resource's MIME type and the base64 of
    // its bytes.
    const QString uri = "data:image/gif;base64," + QString::fromLatin1(QByteArray("GIF89a").toBase64());
    QTest::newRow("exact") << "<img src=\"cid:logo@x.example\">"
                           << "<img src=\"" + uri + "\">";
    QTest::newRow("percent-encoded other case") << "<img src=\"CID:Logo%40X.Example\">"
                                                << "<img src=\"" + uri + "\">";
    QTest::newRow("miss left") << "<img src=\"cid:other@x\">"
                               << "<img src=\"cid:other@x\">";
    // "%zz" is not a valid escape, so the id is compared as written. It matches no resource, and
    // the source stays unchanged.
    QTest::newRow("bad percent used raw") << "<img src=\"cid:logo%zz\">"
                                          << "<img src=\"cid:logo%zz\">";
    QTest::newRow("no cid") << "<p>plain</p>"
                            << "<p>plain</p>";
}

void MailHtmlDocumentTest::resolveCid()
{
    QFETCH(QString, html);
    QFETCH(QString, expected);
    const QList<MailAttachmentItem> resources = {inlineImage(" Logo@X.example ", "GIF89a", "image/gif"),
                                                 inlineImage("empty@x", QByteArray(), "image/png")};
    QCOMPARE(MailHtmlDocument::resolveCid(html, resources), expected);
}

void MailHtmlDocumentTest::fragmentBecomesDocument_data()
{
    QTest::addColumn<bool>("allowRemote");
    QTest::addColumn<QString>("imgSrc");
    // With remote images blocked, only data: and blob: images are allowed. Allowing remote images
    // adds https: and http: to img-src.
    QTest::newRow("blocked") << false << "img-src data: blob:;";
    QTest::newRow("allowed") << true << "img-src data: blob: https: http:;";
}

void MailHtmlDocumentTest::fragmentBecomesDocument()
{
    QFETCH(bool, allowRemote);
    QFETCH(QString, imgSrc);
    // A fragment is wrapped in a whole document: doctype, charset meta, a single
    // Content-Security-Policy meta, a no-referrer meta, a style element, then the fragment inside
    // the body. With the second flag false, no invert() filter is written.
    const QString document = MailHtmlDocument::build(allowRemote, false, {}, "<p>Hi</p>");
    QVERIFY(document.startsWith("<!DOCTYPE html><html><head><meta charset=\"utf-8\">\n"));
    QVERIFY(document.endsWith("\n</style>\n</head><body><p>Hi</p></body></html>"));
    QVERIFY(document.contains("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; " +
                              imgSrc +
                              " style-src 'unsafe-inline' https: http:; font-src https: http: data:; "
                              "media-src data:; script-src 'none'; form-action 'none'; base-uri 'none'\">\n"
                              "<meta name=\"referrer\" content=\"no-referrer\">\n\n<style>\n"));
    QCOMPARE(document.count("Content-Security-Policy"), 1);
    QVERIFY(!document.contains("invert(1)"));
}

void MailHtmlDocumentTest::headGoesIntoExistingDocument_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // When the mail has a head, the reader's head text is inserted right after the mail's own head
    // start tag, keeping its case and attributes. When it has none, a "<head>" is created after
    // "<html>". In both cases no doctype is added.
    QTest::newRow("with head")
        << "<html lang=\"sq\"><HEAD class=\"h\"><style>p{}</style></head><body>x</body></html>"
        << "<html lang=\"sq\"><HEAD class=\"h\">"
        << "<style>p{}</style></head><body>x";
    QTest::newRow("without head") << "<html><body>x</body></html>"
                                  << "<html><head>"
                                  << "</head><body>x";
}

void MailHtmlDocumentTest::headGoesIntoExistingDocument()
{
    QFETCH(QString, html);
    QFETCH(QString, before);
    QFETCH(QString, after);
    // The exact string from head() is what build() inserts, so it can be searched for directly.
    const QString head = MailHtmlDocument::head(false, false);
    const QString document = MailHtmlDocument::build(false, false, {}, html);
    QVERIFY(document.startsWith(before + head));
    QVERIFY(document.contains(head + after));
    QVERIFY(!document.contains("<!DOCTYPE"));
}

void MailHtmlDocumentTest::darkInversion()
{
    const QString head = MailHtmlDocument::head(true, true);
    // The html element is inverted and hue-rotated by 180 degrees. Images, videos and elements
    // with a background-image get the same filter again, so the two passes cancel out and they
    // appear in their own colours.
    QVERIFY(head.endsWith("  }\n"
                          "  html { filter: invert(1) hue-rotate(180deg); background: #ffffff; }\n"
                          "  img, picture, video, [style*=\"background-image\"] { filter: invert(1) "
                          "hue-rotate(180deg); }\n</style>\n"));
    QVERIFY(MailHtmlDocument::head(false, false).endsWith("word-break: break-word; }\n  }\n</style>\n"));
}

void MailHtmlDocumentTest::targetsRemoved()
{
    // Target attributes are removed whatever their case or quoting, including the unquoted
    // target=_top.
    const QString document = MailHtmlDocument::build(false, false, {},
                                                     "<a href=\"https://e.example\" TARGET=\"_blank\">a</a>"
                                                     "<a target=_top href=\"#x\">b</a>");
    QVERIFY(document.contains("<a href=\"https://e.example\">a</a><a href=\"#x\">b</a>"));
}

QTEST_GUILESS_MAIN(MailHtmlDocumentTest)
#include "tst_mail_html_document.moc"
