// Header safety of outgoing messages: a line break, NUL or other control character in a subject, an
// address, a sender or a file name (typed, from a template or a stored draft) never starts a header of its
// own; every header is 7-bit, non-ASCII text encoded by the MIME library. Built, then read back with it.

#include "mail/protocol/message/header_text.h"
#include "mail/protocol/message/mime_message_parser.h"
#include "mail/protocol/message/outgoing_message_builder.h"

#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

// Appends the NUL as a QChar because a C string literal holding "\0" would stop at the NUL when
// turned into a QString.
QString withNul(const QString &before, const QString &after)
{
    return before + QChar(u'\0') + after;
}

// The header blocks of the message and of every part: each run of lines before a blank line, counting
// from the start and from every boundary line.
QList<QByteArray> headerBlocks(const QByteArray &raw)
{
    QList<QByteArray> blocks;
    const QList<QByteArray> lines = raw.split('\n');
    // Starts in header mode because the raw message opens with its top-level header block.
    bool inHeaders = true;
    QByteArray block;
    for (QByteArray line : lines) {
        // Splitting on LF leaves the CR of each CR LF ending; without the chop the blank separator
        // line would read "\r", never count as empty, and no block would ever be closed.
        if (line.endsWith('\r'))
            line.chop(1);
        if (inHeaders) {
            // The first empty line closes the block; the lines after it are body until a boundary
            // line reopens header mode.
            if (line.isEmpty()) {
                blocks.append(block);
                block.clear();
                inHeaders = false;
            } else {
                block += line + '\n';
            }
        } else if (line.startsWith("--")) {
            // A line starting with "--" is taken as a part boundary: "--b" opens a part's header
            // block, while the closing form "--b--" keeps header mode off because nothing follows
            // it.
            inHeaders = !line.endsWith("--");
        }
    }
    // A header block is only appended when its blank line is seen, so headers running to the end
    // of the input are not returned.
    return blocks;
}

} // namespace

class OutgoingHeadersTest : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs an input with the expected single-line text: CR, LF, NUL, tab, NEL and the
    // Unicode line and paragraph separators each become one space, and the ends are trimmed.
    void singleLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        // CR and LF are replaced one for one and not merged, so "\r\n" yields two spaces.
        QTest::newRow("CR LF") << "Hi\r\nBcc: x@example.al"
                               << "Hi  Bcc: x@example.al";
        // Trace: " a\t" + NUL + "b " gives " a  b " after replacing tab and NUL, then trimming
        // leaves "a  b".
        QTest::newRow("NUL and tab") << withNul(" a\t", "b ") << "a  b";
        // The trailing paragraph separator becomes a space that the trim removes, leaving "a b c".
        QTest::newRow("NEL and separators")
            << QString("a") + QChar(0x85) + "b" + QChar(0x2028) + "c" + QChar(0x2029) << "a b c";
        // Non-ASCII letters pass through unchanged; encoding only happens when the message is
        // built.
        QTest::newRow("plain text unchanged") << "Përshëndetje, Ana!"
                                              << "Përshëndetje, Ana!";
    }
    void singleLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, line);
        QCOMPARE(HeaderText::singleLine(text), line);
    }

    // The first four columns are builder inputs, the next three are what the parser must read
    // back, and idDomain is the domain the Message-ID must end with.
    void built_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QStringList>("to");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("readSubject");
        QTest::addColumn<QStringList>("readTo");
        QTest::addColumn<QString>("readFileName");
        QTest::addColumn<QString>("idDomain");
        const QString me = "me@vontari.al";
        const QStringList ana = {"ana@example.al"};
        const QString file = "raporti.pdf";

        QTest::newRow("plain") << me << "Takimi" << ana << file << "Takimi" << ana << file << "vontari.al";
        QTest::newRow("CR LF in the subject") << me << "Hi\r\nBcc: evil@example.al" << ana << file
                                              << "Hi  Bcc: evil@example.al" << ana << file << "vontari.al";
        QTest::newRow("LF only") << me << "Hi\nX-Injected: yes" << ana << file << "Hi X-Injected: yes" << ana
                                 << file << "vontari.al";
        QTest::newRow("CR only") << me << "Hi\rX-Injected: yes" << ana << file << "Hi X-Injected: yes" << ana
                                 << file << "vontari.al";
        // CR, LF and the space become three spaces, so the text cannot unfold into a continuation
        // line that starts a new field.
        QTest::newRow("a folded-looking break") << me << "Hi\r\n X-Injected: yes" << ana << file
                                                << "Hi   X-Injected: yes" << ana << file << "vontari.al";
        // The blank line that would start a body early becomes four spaces inside the subject.
        QTest::newRow("empty line to start a body") << me << "Hi\r\n\r\n<h1>body</h1>" << ana << file
                                                    << "Hi    <h1>body</h1>" << ana << file << "vontari.al";
        QTest::newRow("NUL") << me << withNul("Hi", "Bcc: evil@example.al") << ana << file
                             << "Hi Bcc: evil@example.al" << ana << file << "vontari.al";
        QTest::newRow("non-ASCII with a break")
            << me << "Përshëndetje\r\nBcc: evil@example.al" << ana << file
            << "Përshëndetje  Bcc: evil@example.al" << ana << file << "vontari.al";
        // The runs make the subject far longer than one header line, and the expected text shows
        // the read-back adds nothing but the two spaces where the break was.
        QTest::newRow("long subject with a break")
            << me << QString(120, u'a') + " ë\r\nX-Injected: yes " + QString(120, u'b') << ana << file
            << QString(120, u'a') + " ë  X-Injected: yes " + QString(120, u'b') << ana << file
            << "vontari.al";
        QTest::newRow("line separator") << me << QString("Hi") + QChar(0x2028) + "X-Injected: yes" << ana
                                        << file << "Hi X-Injected: yes" << ana << file << "vontari.al";
        // The injected tail of the first address is expected to disappear rather than become a
        // third recipient; the second address is untouched.
        QTest::newRow("break in an address")
            << me << "Takimi" << QStringList{"ana@example.al\r\nBcc: evil@example.al", "ben@example.al"}
            << file << "Takimi" << QStringList{"ana@example.al", "ben@example.al"} << file << "vontari.al";
        // The expected Message-ID domain comes from after the last '@' of the whole sender text,
        // which is the injected address's domain, and the test pins that outcome.
        QTest::newRow("break in the sender's domain")
            << "me@vontari.al\r\nBcc: evil@example.al"
            << "Takimi" << ana << file << "Takimi" << ana << file << "example.al";
        // With nothing after the '@' once the break is gone, the Message-ID falls back to
        // localhost.
        QTest::newRow("sender without a host name")
            << "me@\r\n"
            << "Takimi" << ana << file << "Takimi" << ana << file << "localhost";
        // The non-ASCII domain is expected in its ASCII-compatible punycode form, so the
        // Message-ID stays 7-bit.
        QTest::newRow("international sender domain")
            << "me@bücher.al"
            << "Takimi" << ana << file << "Takimi" << ana << file << "xn--bcher-kva.al";
        QTest::newRow("break in a file name")
            << me << "Takimi" << ana << "raporti.pdf\r\nContent-Type: text/html"
            << "Takimi" << ana << "raporti.pdf  Content-Type: text/html"
            << "vontari.al";
        // A lone LF in a non-ASCII file name becomes one space, and the name reads back decoded.
        QTest::newRow("non-ASCII file name") << me << "Takimi" << ana << "përmbledhje\n.pdf"
                                             << "Takimi" << ana << "përmbledhje .pdf"
                                             << "vontari.al";
    }
    void built()
    {
        QFETCH(QString, from);
        QFETCH(QString, subject);
        QFETCH(QStringList, to);
        QFETCH(QString, fileName);
        QFETCH(QString, readSubject);
        QFETCH(QStringList, readTo);
        QFETCH(QString, readFileName);
        QFETCH(QString, idDomain);

        OutgoingMessage outgoing;
        outgoing.from = from;
        outgoing.to = to;
        outgoing.subject = subject;
        outgoing.text = QStringLiteral("Tekst");
        outgoing.html = QStringLiteral("<p>Tekst</p>");
        // Text, HTML and one attachment make a mixed message whose first part is an alternative,
        // which gives the five header blocks counted below.
        outgoing.attachments = {OutgoingFilePart{fileName, QByteArray("%PDF-1.4"), {}}};
        const QByteArray raw = OutgoingMessageBuilder::build(outgoing, false);

        // Every line ends in CR LF, and the headers of the message and of its parts are 7-bit text.
        QVERIFY(!raw.contains('\0'));
        // Once every CR LF pair is removed, any LF left over was a bare line end, such as the one
        // in "a\nb".
        QVERIFY(!QByteArray(raw).replace("\r\n", "").contains('\n'));
        QVERIFY(!QByteArray(raw).replace("\r\n", "").contains('\r'));
        const QList<QByteArray> blocks = headerBlocks(raw);
        QCOMPARE(blocks.size(), 5); // the message, mixed's two parts, alternative's two parts
        // A field name outside this set, such as bcc or an X- header, fails the test even if it
        // parses as a valid field.
        static const QSet<QByteArray> known = {"from",
                                               "to",
                                               "subject",
                                               "date",
                                               "message-id",
                                               "mime-version",
                                               "content-type",
                                               "content-transfer-encoding",
                                               "content-disposition"};
        // A field line must start with a name made of letters and hyphens followed directly by a
        // colon.
        static const QRegularExpression field(QStringLiteral("^([A-Za-z-]+):"));
        for (const QByteArray &block : blocks) {
            QSet<QByteArray> names;
            for (const QByteArray &line : block.split('\n')) {
                // Folded continuation lines start with a space or tab and belong to the field
                // above, so they skip both the byte check and the name check.
                if (line.isEmpty() || line.startsWith(' ') || line.startsWith('\t'))
                    continue;
                // Every byte of a field line must be printable ASCII; a tab or any UTF-8 byte from
                // 0x80 upward fails, so non-ASCII text has to arrive encoded.
                for (const char c : line)
                    QVERIFY2(uchar(c) >= 0x20 && uchar(c) < 0x80, line.constData());
                // Latin-1 conversion is exact here because the loop above has already limited
                // every byte to ASCII.
                const QRegularExpressionMatch match = field.match(QString::fromLatin1(line));
                QVERIFY2(match.hasMatch(), line.constData());
                const QByteArray name = match.captured(1).toLatin1().toLower();
                QVERIFY2(known.contains(name), line.constData());
                // Names are lowercased before this check, so a second Subject field in the same
                // block fails whatever its case.
                QVERIFY2(!names.contains(name), line.constData());
                names.insert(name);
            }
        }

        const MimeMessage read = MimeMessageParser::parse(raw);
        QCOMPARE(read.subject, readSubject);
        QStringList readAddresses;
        for (const MailAddress &address : read.to)
            readAddresses.append(address.email);
        QCOMPARE(readAddresses, readTo);
        // An injected Bcc or Cc line must never turn into a real recipient after parsing.
        QVERIFY(read.bcc.isEmpty());
        QVERIFY(read.cc.isEmpty());
        // Both forms are accepted: an id ending "@domain>" when the brackets are kept, or
        // "@domain" when they are removed.
        QVERIFY2(read.messageId.endsWith(u'@' + idDomain + u'>') || read.messageId.endsWith(u'@' + idDomain),
                 qPrintable(read.messageId));
        QStringList names;
        for (const MimePart &part : read.parts) {
            // Only parts with attachment disposition are counted, so exactly one read-back name is
            // expected.
            if (part.isAttachmentDisposition())
                names.append(part.fileName);
        }
        QCOMPARE(names, QStringList{readFileName});
    }
};

QTEST_GUILESS_MAIN(OutgoingHeadersTest)
#include "tst_outgoing_headers.moc"
