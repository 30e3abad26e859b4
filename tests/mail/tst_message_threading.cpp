// The threading of replies and forwards: the In-Reply-To and References an answer gets from the message it
// answers, and the headers the builder writes from them (read back with the MIME library).

#include "mail/protocol/message/mime_message_parser.h"
#include "mail/protocol/message/outgoing_message_builder.h"
#include "mail/protocol/records/message_threading.h"
#include "mail/protocol/records/mime_message.h"

#include <QtTest>

namespace {

// Checks how MessageThreading::replyTo derives an answer's In-Reply-To and References from a
// parsed MimeMessage, and that OutgoingMessageBuilder writes those fields into headers which
// MimeMessageParser reads back unchanged. Each test slot pairs with a _data slot whose rows QtTest
// runs one at a time, fetching columns by name. replyTo checks the derived record directly.
// written builds a full raw message, inspects its header block byte by byte, and then parses it
// again. chainOf builds reference lists of a chosen length, each id made long by 40 'x'
// characters, e.g. id0.xxxx…@mail.example.al.
QStringList chainOf(int count)
{
    QStringList ids;
    for (int i = 0; i < count; ++i)
        ids << QStringLiteral("id%1.%2@mail.example.al").arg(i).arg(QString(40, u'x'));
    return ids;
}

} // namespace

class MessageThreadingTest : public QObject {
    Q_OBJECT

private slots:
    void replyTo_data()
    {
        // The values streamed into each newRow below must follow this column order and type,
        // because QFETCH reads them back by these names.
        QTest::addColumn<QString>("messageId");
        QTest::addColumn<QString>("inReplyTo");
        QTest::addColumn<QStringList>("references");
        QTest::addColumn<QString>("expectedInReplyTo");
        QTest::addColumn<QStringList>("expectedReferences");

        const QString id = QStringLiteral("m1@example.al");
        // Without a Message-ID on the source nothing can be threaded, so both outputs are expected
        // empty even though the source carries its own In-Reply-To and References.
        QTest::newRow("no Message-ID")
            << QString() << "<p@example.al>" << QStringList{"a@example.al"} << QString() << QStringList();
        QTest::newRow("id only") << id << QString() << QStringList() << id << QStringList{id};
        // Angle brackets around the source id are expected to be stripped, giving the same result
        // as the bare id.
        QTest::newRow("id in angle brackets")
            << "<m1@example.al>" << QString() << QStringList() << id << QStringList{id};
        // The source's References are kept in order and its own id is appended, so the answer's
        // list ends with the message it answers.
        QTest::newRow("with references")
            << id << "<b@example.al>" << QStringList{"a@example.al", "b@example.al"} << id
            << QStringList{"a@example.al", "b@example.al", id};
        // An id already present among the references is not appended a second time.
        QTest::newRow("own id among the references")
            << id << QString() << QStringList{"a@example.al", id} << id << QStringList{"a@example.al", id};
        // With no References, the bracketed In-Reply-To id stands in as the parent, so the list
        // becomes p then the source id.
        QTest::newRow("in-reply-to only")
            << id << "<p@example.al>" << QStringList() << id << QStringList{"p@example.al", id};
        // A parenthesised comment after the bracketed id is ignored when the In-Reply-To is read.
        QTest::newRow("in-reply-to with a comment") << id << "<p@example.al> (Ana's message of Monday)"
                                                    << QStringList() << id << QStringList{"p@example.al", id};
        // When the In-Reply-To names more than one id, none of them is taken, which leaves only
        // the source id.
        QTest::newRow("in-reply-to naming two messages")
            << id << "<p@example.al> <q@example.al>" << QStringList() << id << QStringList{id};

        const QStringList chain = chainOf(30);
        // Thirty ids exceed the cap, so the expected list keeps the first id plus the last 18 and
        // then the source id: 1 + 18 + 1 = 20 entries, which the size check in replyTo requires to
        // fit within maxReferences.
        const QStringList kept = QStringList{chain.first()} + chain.mid(30 - 18) + QStringList{id};
        QTest::newRow("very long chain keeps the first and the newest")
            << id << QString() << chain << id << kept;

        // A Message-ID holding CRLF and a further header line is rejected outright, so the answer
        // gets no threading at all.
        QTest::newRow("hostile message id") << "m1@example.al\r\nBcc: evil@example.al" << QString()
                                            << QStringList{"a@example.al"} << QString() << QStringList();
        // Embedded white space also makes the id unusable.
        QTest::newRow("message id with a space")
            << "m1 @example.al" << QString() << QStringList() << QString() << QStringList();
        // Each malformed reference is dropped on its own: CR/LF, an inner space, an empty string,
        // a stray '<', a non-ASCII domain and a 300-character local part all go. A bracketed id is
        // kept with its brackets removed, and with References present the In-Reply-To id is not
        // added.
        QTest::newRow("hostile references dropped") << id << "<p@example.al>"
                                                    << QStringList{"a@example.al",
                                                                   "b@example.al>\r\nX-Injected: yes",
                                                                   "c d@example.al",
                                                                   "<e@example.al>",
                                                                   "",
                                                                   "f<g@example.al",
                                                                   "mesazh@shëmbull.al",
                                                                   QString(300, u'h') + "@example.al"}
                                                    << id << QStringList{"a@example.al", "e@example.al", id};
        // An In-Reply-To holding CR/LF is ignored entirely, so the list falls back to the source
        // id alone.
        QTest::newRow("hostile in-reply-to ignored")
            << id << "<p@example.al\r\nX-Injected: yes>" << QStringList() << id << QStringList{id};
    }
    void replyTo()
    {
        QFETCH(QString, messageId);
        QFETCH(QString, inReplyTo);
        QFETCH(QStringList, references);
        QFETCH(QString, expectedInReplyTo);
        QFETCH(QStringList, expectedReferences);

        MimeMessage source;
        source.messageId = messageId;
        source.inReplyTo = inReplyTo;
        source.references = references;
        // The cap check after the comparisons runs for every row, not only the long-chain one.
        const MessageThreading threading = MessageThreading::replyTo(source);
        QCOMPARE(threading.inReplyTo, expectedInReplyTo);
        QCOMPARE(threading.references, expectedReferences);
        QVERIFY(threading.references.size() <= MessageThreading::maxReferences);
    }

    void written_data()
    {
        // The read-back In-Reply-To keeps its angle brackets, as the parser stores it, while
        // References come back as bare ids.
        QTest::addColumn<QString>("inReplyTo");
        QTest::addColumn<QStringList>("references");
        QTest::addColumn<QString>("readInReplyTo");
        QTest::addColumn<QStringList>("readReferences");

        const QString id = QStringLiteral("m1@example.al");
        // No threading means neither header is expected in the output.
        QTest::newRow("new message") << QString() << QStringList() << QString() << QStringList();
        QTest::newRow("reply") << id << QStringList{"a@example.al", id} << "<m1@example.al>"
                               << QStringList{"a@example.al", id};
        // The builder is expected to drop the invalid In-Reply-To and each invalid reference, and
        // to write only the two valid ids.
        QTest::newRow("hostile ids dropped")
            << "m1@example.al\r\nBcc: evil@example.al"
            << QStringList{"a@example.al",       "b@example.al>\r\nX-Injected: yes",
                           "c d@example.al",     "<e@example.al>",
                           "mesazh@shëmbull.al", id}
            << QString() << QStringList{"a@example.al", id};
        // A chain exactly at maxReferences, with its last id as In-Reply-To, must survive the
        // round trip in full.
        const QStringList chain = chainOf(MessageThreading::maxReferences);
        QTest::newRow("longest chain") << chain.last() << chain << "<" + chain.last() + ">" << chain;
    }
    void written()
    {
        QFETCH(QString, inReplyTo);
        QFETCH(QStringList, references);
        QFETCH(QString, readInReplyTo);
        QFETCH(QStringList, readReferences);

        OutgoingMessage outgoing;
        outgoing.from = QStringLiteral("me@vontari.al");
        outgoing.to = {QStringLiteral("ana@example.al")};
        outgoing.subject = QStringLiteral("Re: Takimi");
        outgoing.text = QStringLiteral("Tekst");
        // The aggregate is initialised in member order: In-Reply-To first, then References.
        outgoing.threading = MessageThreading{inReplyTo, references};
        const QByteArray raw = OutgoingMessageBuilder::build(outgoing, false);

        // Cutting at the first CRLFCRLF plus 2 keeps the final header's line ending. If there is
        // no blank line, indexOf gives -1 and left(1) keeps only one byte.
        const QByteArray headers = raw.left(raw.indexOf("\r\n\r\n") + 2);
        // Each match needs the preceding CRLF, so a header is counted only where it starts a line
        // after another header.
        QCOMPARE(headers.count("\r\nIn-Reply-To:"), readInReplyTo.isEmpty() ? 0 : 1);
        QCOMPARE(headers.count("\r\nReferences:"), readReferences.isEmpty() ? 0 : 1);
        // Neither injected header name may appear anywhere in the header block.
        QVERIFY(!headers.contains("X-Injected"));
        QVERIFY(!headers.contains("Bcc"));
        // Splitting on LF leaves each line's trailing CR, which counts toward the 998-byte line
        // limit of RFC 5322. Every byte must also be 7-bit ASCII.
        for (const QByteArray &line : headers.split('\n')) {
            QVERIFY2(line.size() <= 998, line.constData());
            for (const char c : line)
                QVERIFY2(uchar(c) < 0x80, line.constData());
        }

        // Parsing the whole raw message confirms that what was written reads back as the expected
        // values.
        const MimeMessage read = MimeMessageParser::parse(raw);
        QCOMPARE(read.inReplyTo, readInReplyTo);
        QCOMPARE(read.references, readReferences);
    }
};

QTEST_GUILESS_MAIN(MessageThreadingTest)
#include "tst_message_threading.moc"
