// Data-URI images in outgoing HTML become Content-ID references with their bytes alongside.

#include "mail/protocol/message/inline_images.h"

#include <QtTest>

class InlineImagesTest : public QObject {
    Q_OBJECT

private slots:
    void extracts();
    void leavesInvalidImages_data();
    void leavesInvalidImages();
    void stampIsBase36Time();
};

// Attribute names match in any case with spaces around '=', single quotes are accepted, and the
// newline inside the first payload is skipped before decoding. Each src is rewritten double-quoted
// while other attributes such as alt=x stay. Images are numbered img0, img1 in order of
// appearance, joined to the given stamp "k3x". The type "image/JPG" comes out as "image/jpeg".
void InlineImagesTest::extracts()
{
    const QString html = "<p><img SRC = 'data:image/JPG;base64,/9j/\n4A=='> and "
                         "<img src=\"data:image/png;base64,iVBORw0KGgo=\" alt=x></p>";
    const DataImageExtraction result = InlineImages::_extractDataImages(html, "k3x");
    QCOMPARE(result.html, QString("<p><img src=\"cid:img0.k3x@vontari.mail\"> and "
                                  "<img src=\"cid:img1.k3x@vontari.mail\" alt=x></p>"));
    QCOMPARE(result.images.size(), 2);
    QCOMPARE(result.images.at(0),
             (InlineImage{"img0.k3x@vontari.mail", "image/jpeg", QByteArray::fromBase64("/9j/4A==")}));
    QCOMPARE(result.images.at(1).mimeType, QString("image/png"));
    // The expected bytes show the second payload decoded in full, not just its MIME type taken.
    QCOMPARE(result.images.at(1).bytes, QByteArray("\x89PNG\r\n\x1a\n"));
}

// Every row must come back byte-for-byte unchanged with no images taken out.
void InlineImagesTest::leavesInvalidImages_data()
{
    QTest::addColumn<QString>("html");
    QTest::newRow("mismatched quotes") << "<img src=\"data:image/png;base64,iVBORw0KGgo='>";
    QTest::newRow("not an image type") << "<img src=\"data:image/svg+xml;base64,PHN2Zz4=\">";
    QTest::newRow("empty after decoding") << "<img src=\"data:image/png;base64,====\">";
    QTest::newRow("padding in the middle") << "<img src=\"data:image/png;base64,iV==BORw\">";
    // The raw payload is 2 * 1024 * 1024 + 3 bytes, three bytes over the 2 MiB limit.
    QTest::newRow("larger than 2 MiB") << "<img src=\"data:image/gif;base64," +
                                              QString(QByteArray(2 * 1024 * 1024 + 3, 'a').toBase64()) +
                                              "\">";
}

void InlineImagesTest::leavesInvalidImages()
{
    QFETCH(QString, html);
    const DataImageExtraction result = InlineImages::_extractDataImages(html, "s");
    QCOMPARE(result.html, html);
    QVERIFY(result.images.isEmpty());
}

// The public overload picks its own stamp. The characters between "img0." (five characters, hence
// mid(5, ...)) and '@' must parse in base 36 as a microsecond count above the lower bound. For
// "img0.abc@..." indexOf('@') is 8, so the length is 8 - 5 = 3.
void InlineImagesTest::stampIsBase36Time()
{
    const DataImageExtraction result =
        InlineImages::extractDataImages("<img src='data:image/webp;base64,UklGRg=='>");
    QCOMPARE(result.images.size(), 1);
    const QString id = result.images.first().contentId;
    QVERIFY(id.startsWith("img0."));
    QVERIFY(id.endsWith("@vontari.mail"));
    bool ok = false;
    const qint64 micros = id.mid(5, id.indexOf('@') - 5).toLongLong(&ok, 36);
    QVERIFY(ok);
    QVERIFY(micros > 1'600'000'000'000'000LL);
}

QTEST_APPLESS_MAIN(InlineImagesTest)
#include "tst_inline_images.moc"
