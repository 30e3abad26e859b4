// The bodies of outgoing mail, built with GMime and read back with GMime: images embedded as data URIs
// become inline parts of a multipart/related that the HTML references by Content-ID.

#include "mail/protocol/message/gmime_include.h"
#include "mail/protocol/message/mail_bodies.h"
#include "mail/protocol/message/outgoing_message_builder.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

// A GObject reference released at the end of the scope.
template <typename T> struct Ref {
    // Holds one GObject reference; null means nothing is held and nothing is released.
    T *p = nullptr;
    ~Ref()
    {
        if (p)
            g_object_unref(p);
    }
};

QString mimeTypeOf(GMimeObject *object)
{
    // The MIME type string is allocated for the caller, so it is copied into a QString and then
    // freed with g_free.
    gchar *type = g_mime_content_type_get_mime_type(g_mime_object_get_content_type(object));
    const QString out = QString::fromUtf8(type);
    g_free(type);
    return out;
}

// Writing through the data wrapper yields the content with its transfer encoding undone. The
// stream owns the GByteArray, so the bytes are copied into the QByteArray before the Ref releases
// the stream at return.
QByteArray decodedContent(GMimeObject *object)
{
    GMimeDataWrapper *content = g_mime_part_get_content(GMIME_PART(object));
    Ref<GMimeStream> stream{g_mime_stream_mem_new()};
    g_mime_data_wrapper_write_to_stream(content, stream.p);
    GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.p));
    return QByteArray(reinterpret_cast<const char *>(bytes->data), int(bytes->len));
}

QString textOf(GMimeObject *object)
{
    // The text comes back as an allocated UTF-8 string, which is freed once it is copied.
    gchar *text = g_mime_text_part_get_text(GMIME_TEXT_PART(object));
    const QString out = QString::fromUtf8(text);
    g_free(text);
    return out;
}

GMimeObject *child(GMimeObject *multipart, int index)
{
    return g_mime_multipart_get_part(GMIME_MULTIPART(multipart), index);
}

int childCount(GMimeObject *object)
{
    // A leaf part counts as zero children, so a wrong structure fails the count comparison before
    // any multipart cast is made on it.
    return GMIME_IS_MULTIPART(object) ? g_mime_multipart_get_count(GMIME_MULTIPART(object)) : 0;
}

// Builds "data:<type>;base64,<payload>", the form the builder lifts into inline parts.
QString dataUri(const char *type, const QByteArray &bytes)
{
    return QStringLiteral("data:") + QLatin1String(type) + QStringLiteral(";base64,") +
           QString::fromLatin1(bytes.toBase64());
}

// The lengths are given explicitly (8 signature bytes plus " first" makes 14, plus " second" makes
// 15) so each array holds exactly those bytes.
const QByteArray png1("\x89PNG\r\n\x1a\n first", 14);
const QByteArray png2("\x89PNG\r\n\x1a\n second", 15);
const QByteArray gif("GIF89a tiny");

} // namespace

class MailBodiesTest : public QObject {
    Q_OBJECT

private slots:
    // images lists the bytes expected in the related part, in order, and subtypes lists their
    // image/ subtypes. dataUrisLeft counts the data URIs that must survive in the sent HTML.
    void parsedBack_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<QList<QByteArray>>("images");
        QTest::addColumn<QStringList>("subtypes");
        QTest::addColumn<int>("dataUrisLeft");
        // Without images the HTML part sits directly in the alternative and must equal the input,
        // non-ASCII text included.
        QTest::newRow("no images") << QStringLiteral("<p>Përshëndetje</p>") << false << QList<QByteArray>()
                                   << QStringList() << 0;
        QTest::newRow("two PNGs") << QStringLiteral("<p>A <img src=\"%1\"> B <img alt='x' src='%2'></p>")
                                         .arg(dataUri("image/png", png1), dataUri("image/png", png2))
                                  << false << QList<QByteArray>{png1, png2} << QStringList{"png", "png"} << 0;
        // An attachment wraps the alternative in a multipart/mixed whose second child is the file.
        QTest::newRow("two PNGs beside a file")
            << QStringLiteral("<img src=\"%1\"><img src=\"%2\">")
                   .arg(dataUri("image/png", png1), dataUri("image/png", png2))
            << true << QList<QByteArray>{png1, png2} << QStringList{"png", "png"} << 0;
        // The type written "image/JPG" must arrive as image/jpeg.
        QTest::newRow("jpg spelled as jpg, gif")
            << QStringLiteral("<img src=\"%1\"><img src=\"%2\">")
                   .arg(dataUri("image/JPG", QByteArray("\xff\xd8\xff jpeg")), dataUri("image/gif", gif))
            << false << QList<QByteArray>{QByteArray("\xff\xd8\xff jpeg"), gif} << QStringList{"jpeg", "gif"}
            << 0;
        // 3 MB is over the 2 MiB an inline image may have: it stays a data URI beside the small one.
        QTest::newRow("oversized image stays")
            << QStringLiteral("<img src=\"%1\"><img src=\"%2\">")
                   .arg(dataUri("image/png", QByteArray(3'000'000, 'p')), dataUri("image/png", png1))
            << false << QList<QByteArray>{png1} << QStringList{"png"} << 1;
        // Padding in the middle makes the first payload invalid, so it stays a data URI and only
        // the GIF is lifted out.
        QTest::newRow("malformed image stays")
            << QStringLiteral("<img src=\"data:image/png;base64,iV==BORw\"><img src=\"%1\">")
                   .arg(dataUri("image/gif", gif))
            << false << QList<QByteArray>{gif} << QStringList{"gif"} << 1;
    }
    // Builds a message and parses it back. It then walks the structure: an optional mixed root,
    // then an alternative of text/plain and either text/html or a related part of the HTML
    // followed by the images.
    void parsedBack()
    {
        QFETCH(QString, html);
        QFETCH(bool, withFile);
        QFETCH(QList<QByteArray>, images);
        QFETCH(QStringList, subtypes);
        QFETCH(int, dataUrisLeft);
        OutgoingMessage outgoing;
        outgoing.from = QStringLiteral("ana@vontari.test");
        outgoing.to = {QStringLiteral("ben@vontari.test")};
        outgoing.subject = QStringLiteral("Fotot");
        outgoing.html = html;
        outgoing.text = QStringLiteral("Përshëndetje");
        if (withFile)
            outgoing.attachments = {
                OutgoingFilePart{QStringLiteral("raporti.pdf"), QByteArray("%PDF-1.4"), {}}};
        const QByteArray raw = OutgoingMessageBuilder::build(outgoing);

        Ref<GMimeStream> stream{g_mime_stream_mem_new_with_buffer(raw.constData(), size_t(raw.size()))};
        Ref<GMimeParser> parser{g_mime_parser_new_with_stream(stream.p)};
        // No parser options are passed; a null message means the built bytes did not parse as a
        // message.
        Ref<GMimeMessage> message{g_mime_parser_construct_message(parser.p, nullptr)};
        QVERIFY(message.p);
        GMimeObject *root = g_mime_message_get_mime_part(message.p);
        GMimeObject *alternative = root;
        if (withFile) {
            QCOMPARE(mimeTypeOf(root), QStringLiteral("multipart/mixed"));
            QCOMPARE(childCount(root), 2);
            alternative = child(root, 0);
            QCOMPARE(QString::fromUtf8(g_mime_part_get_filename(GMIME_PART(child(root, 1)))),
                     QStringLiteral("raporti.pdf"));
        }
        QCOMPARE(mimeTypeOf(alternative), QStringLiteral("multipart/alternative"));
        QCOMPARE(childCount(alternative), 2);
        QCOMPARE(mimeTypeOf(child(alternative, 0)), QStringLiteral("text/plain"));
        QCOMPARE(textOf(child(alternative, 0)), QStringLiteral("Përshëndetje"));

        GMimeObject *second = child(alternative, 1);
        if (images.isEmpty()) {
            QCOMPARE(mimeTypeOf(second), QStringLiteral("text/html"));
            QCOMPARE(textOf(second), html);
            return;
        }
        QCOMPARE(mimeTypeOf(second), QStringLiteral("multipart/related"));
        // A related part holds the HTML first and then one child per lifted image, in the order
        // the images appear.
        QCOMPARE(childCount(second), 1 + images.size());
        QCOMPARE(mimeTypeOf(child(second, 0)), QStringLiteral("text/html"));
        const QString sentHtml = textOf(child(second, 0));
        QSet<QString> ids;
        for (int i = 0; i < images.size(); ++i) {
            GMimeObject *part = child(second, i + 1);
            QCOMPARE(mimeTypeOf(part), QStringLiteral("image/") + subtypes.at(i));
            QCOMPARE(decodedContent(part), images.at(i));
            // File names count from 1 ("image1.png"), while the content IDs count from 0.
            QCOMPARE(QString::fromUtf8(g_mime_part_get_filename(GMIME_PART(part))),
                     QStringLiteral("image%1.%2").arg(i + 1).arg(subtypes.at(i)));
            GMimeContentDisposition *disposition = g_mime_object_get_content_disposition(part);
            QCOMPARE(QString::fromUtf8(g_mime_content_disposition_get_disposition(disposition)),
                     QStringLiteral("inline"));
            // The size parameter must equal the decoded byte count, not the base64 length.
            QCOMPARE(QByteArray(g_mime_content_disposition_get_parameter(disposition, "size")),
                     QByteArray::number(images.at(i).size()));
            const QString id = QString::fromUtf8(g_mime_object_get_content_id(part));
            QVERIFY(id.endsWith(QStringLiteral("@vontari.mail")));
            // Each Content-ID must be referenced as src="cid:<id>" in double quotes; on failure
            // the sent HTML is printed.
            QVERIFY2(sentHtml.contains(QStringLiteral("src=\"cid:") + id + QLatin1Char('"')),
                     qPrintable(sentHtml));
            ids.insert(id);
        }
        // The set drops repeats, so equal sizes mean every image got a distinct Content-ID.
        QCOMPARE(ids.size(), images.size());
        static const QRegularExpression dataUris(QStringLiteral("src=\"data:"));
        QCOMPARE(int(sentHtml.count(dataUris)), dataUrisLeft);
        // Every cid: in the HTML belongs to a lifted image; none stands without a part.
        QCOMPARE(int(sentHtml.count(QStringLiteral("cid:"))), images.size());
        // The header as written (its name in any case): angle brackets, no encoding.
        for (const QString &id : std::as_const(ids))
            QVERIFY(raw.toLower().contains(("content-id: <" + id + ">").toLower().toUtf8()));
    }

    // The bodies go into a message under construction as its next part.
    void addsToAMessageUnderConstruction()
    {
        // GMime must be initialised before its objects are created, and this test creates them
        // directly.
        g_mime_init();
        Ref<GMimeMultipart> mixed{g_mime_multipart_new_with_subtype("mixed")};
        MailBodies::addMailBodies(mixed.p, QStringLiteral("<img src=\"%1\">").arg(dataUri("image/png", png1)),
                                  QStringLiteral("text"));
        // Exactly one part is appended, the alternative; the images go inside it rather than
        // beside it in the mixed part.
        QCOMPARE(g_mime_multipart_get_count(mixed.p), 1);
        GMimeObject *alternative = g_mime_multipart_get_part(mixed.p, 0);
        QCOMPARE(mimeTypeOf(alternative), QStringLiteral("multipart/alternative"));
        QCOMPARE(mimeTypeOf(child(alternative, 1)), QStringLiteral("multipart/related"));
    }
};

QTEST_APPLESS_MAIN(MailBodiesTest)
#include "tst_mail_bodies.moc"
