// The MIME wrapper: whole raw messages into records, envelope data, address lists, header decoding,
// and robustness against a public corpus of odd mail and against hostile input.

#include "foundation/localization.h"
#include "mail/protocol/message/mail_item_builder.h"
#include "mail/protocol/message/mime_message_parser.h"
#include "mail/protocol/text/safe_text.h"

#include <QDir>
#include <QtTest>

#include <thread>

namespace {
// Runs raw messages through MimeMessageParser and MailItemBuilder and checks the resulting
// records: sender labels, subjects, bodies, previews, attachments, inline resources, address lists
// and decoded header texts. Corpus slots read the Python email test data under this fixed path.
// initTestCase requires the path before any slot runs, and readCorpus aborts on any missing file.
// Other slots build messages in memory and feed malformed or oversized input, checking the
// MimeParseLimits caps and that every item still has a subject, sender and body. cleanup restores
// English after each slot, since senderLabelAndSubject switches the language.
const QString kCorpusDir = QStringLiteral("/usr/lib/python3.11/test/test_email/data");

// An unreadable file aborts the whole run with qFatal rather than failing a single check.
QByteArray readCorpus(const QString &name)
{
    QFile file(kCorpusDir + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing corpus file %s (run scripts/install-deps)", qPrintable(file.fileName()));
    return file.readAll();
}

QStringList corpusFiles(const QStringList &filters)
{
    // Names come back sorted, so the corpus order, and the expected lists built from it, stay the
    // same between runs.
    return QDir(kCorpusDir).entryList(filters, QDir::Files, QDir::Name);
}

QByteArray crlf(QByteArray text)
{
    // Turns the LF-only literals in these tests into CRLF line endings. Every LF is replaced, so
    // input that already holds CRLF would end up with CR CR LF.
    return text.replace("\n", "\r\n");
}

// A chain of multiparts nested depth levels deep around one text part.
QByteArray nested(int depth)
{
    QByteArray head = "From: a@x.org\nSubject: deep\nMIME-Version: 1.0\n";
    QByteArray tail;
    // Each level adds an opening boundary b<i> to head and prepends its closing delimiter to tail,
    // so closings come innermost first. For example, depth 2 gives the b0 and b1 openings, then
    // the text part, then --b1-- and --b0--.
    for (int i = 0; i < depth; ++i) {
        const QByteArray boundary = "b" + QByteArray::number(i);
        head += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\n\n--" + boundary + "\n";
        tail.prepend("\n--" + boundary + "--\n");
    }
    return head + "Content-Type: text/plain\n\ndeep text\n" + tail;
}
} // namespace

class MimeParserTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // QtTest calls cleanup after every test function, so a slot that switches the language cannot
    // leak it into the next one.
    void cleanup() { AppText::use(QStringLiteral("en")); }

    void corpusParsesWithoutCrashing();
    void corpusSpotChecks();
    void corpusTransferEncodingsAndCharsets();
    void corpusForwardedMessage();
    void corpusBinaryFilesAsGarbage();
    void parsesConcurrently();

    void simpleMessageRecord();
    void senderLabelAndSubject_data();
    void senderLabelAndSubject();
    void previewFromHtmlCutTo130();
    void inlineImageEndToEnd();
    void attachmentNames_data();
    void attachmentNames();
    void addressLists_data();
    void addressLists();
    void headerTexts_data();
    void headerTexts();
    void fromEnvelope();
    void envelopeTextsDecodeAsHeaders_data();
    void envelopeTextsDecodeAsHeaders();
    void fetchInfoSanitised();

    void hostileDeepNesting();
    void hostileManyParts();
    void hostileTruncatedBase64();
    void hostileBogusCharsets();
    void hostileHugeDeclaredSizes();
    void hostileOversizedMessageKeepsHeaders();
    void hostileGarbage_data();
    void hostileGarbage();
};

void MimeParserTest::initTestCase()
{
    // Every corpus slot depends on this directory, so checking it here stops the run before any of
    // them.
    QVERIFY2(QDir(kCorpusDir).exists(), "libpython3.11-testsuite is missing: run scripts/install-deps");
}

void MimeParserTest::corpusParsesWithoutCrashing()
{
    const QStringList files = corpusFiles({QStringLiteral("*.txt")});
    // A directory holding fewer than 40 messages fails the test instead of passing with little
    // coverage.
    QVERIFY(files.size() >= 40);
    for (const QString &name : files) {
        const QByteArray raw = readCorpus(name);
        // The fetch info is uid 1, sequence 1, no flags and the raw size, in the same field order
        // used in fromEnvelope.
        const MailMessageItem item = MailItemBuilder::fromRaw(raw, MailFetchInfo{1, 1, {}, raw.size()});
        QVERIFY2(!item.subject().isEmpty(), qPrintable(name));
        QVERIFY2(!item.bodyText().isEmpty(), qPrintable(name));
        // The preview of every corpus message must stay within SafeText::previewLength.
        QVERIFY2(item.preview().size() <= SafeText::previewLength, qPrintable(name));
        // Every part declared as an attachment ends up in the list.
        const bool declaresAttachment = raw.toLower().contains("content-disposition: attachment");
        if (declaresAttachment)
            QVERIFY2(item.hasAttachments(), qPrintable(name));
        for (const MailAttachmentItem &attachment : item.attachments()) {
            QVERIFY2(!attachment.fileName.isEmpty(), qPrintable(name));
            // The recorded size must equal the decoded data length, and a missing data buffer
            // counts as zero bytes.
            QCOMPARE(attachment.size, attachment.data.value_or(QByteArray()).size());
        }
    }
}

void MimeParserTest::corpusSpotChecks()
{
    // An image attachment beside a short text.
    const MailMessageItem fish = MailItemBuilder::fromRaw(readCorpus("msg_07.txt"));
    QCOMPARE(fish.sender(), QString("Barry"));
    QCOMPARE(fish.senderEmail(), QString("barry@digicool.com"));
    QCOMPARE(fish.subject(), QString("Here is your dingus fish"));
    QCOMPARE(fish.bodyText(), QString("Hi there,\n\nThis is the dingus fish."));
    QCOMPARE(fish.preview(), QString("Hi there, This is the dingus fish."));
    QCOMPARE(fish.toRecipients(), QString("Dingus Lovers <cravindogs@cravindogs.com>"));
    QCOMPARE(fish.attachments().size(), 1);
    const MailAttachmentItem gif = fish.attachments().first();
    QCOMPARE(gif.fileName, QString("dingusfish.gif"));
    QCOMPARE(gif.mimeType, QString("image/gif"));
    QVERIFY(gif.data->startsWith("GIF8"));
    QCOMPARE(gif.category(), QString("image"));
    QVERIFY(fish.inlineResources().isEmpty());
    // The date is compared in UTC, so the check does not depend on the header's offset.
    QCOMPARE(fish.receivedAt()->toUTC(), QDateTime(QDate(2001, 4, 20), QTime(23, 35, 2), Qt::UTC));

    // Two attached images that also carry Content-IDs: attachments and inline resources alike.
    const MailMessageItem wibble = MailItemBuilder::fromRaw(readCorpus("msg_22.txt"));
    QCOMPARE(wibble.bodyText(), QString("Text text text."));
    QCOMPARE(wibble.attachments().size(), 2);
    QCOMPARE(wibble.attachments().at(0).fileName, QString("wibble.JPG"));
    // The Content-ID is expected without its angle brackets, and both images are expected in the
    // attachment and inline-resource lists alike.
    QCOMPARE(wibble.attachments().at(0).contentId,
             std::optional<QString>("a05001902b7f1c33773e9@[134.84.183.138].0.0"));
    QCOMPARE(wibble.attachments().at(1).fileName, QString("wibble2.JPG"));
    QCOMPARE(wibble.inlineResources().size(), 2);
    QVERIFY(wibble.inlineResources().at(0).data->startsWith("\xFF\xD8"));
    // The Message-ID is stored as a bare id, without angle brackets.
    QCOMPARE(wibble.message().messageId, QString("a05001902b7f1c33773e9@[134.84.183.138]"));

    // Only empty text parts: no text content, no HTML body.
    const MailMessageItem empty = MailItemBuilder::fromRaw(readCorpus("msg_08.txt"));
    // With no usable text, the body falls back to a fixed English placeholder while the preview
    // stays empty.
    QCOMPARE(empty.bodyText(), QString("This email has no text content."));
    QVERIFY(!empty.hasHtmlBody());
    QCOMPARE(empty.message().parts.size(), 4);
    QCOMPARE(empty.preview(), QString());
}

void MimeParserTest::corpusTransferEncodingsAndCharsets()
{
    const MimeMessage message = MimeMessageParser::parse(readCorpus("msg_10.txt"));
    // Each of the five parts uses a different transfer encoding. text holds the decoded string and
    // data the decoded bytes, including the trailing newline.
    QCOMPARE(message.parts.size(), 5);
    QCOMPARE(message.parts.at(0).text.trimmed(), QString("This is a 7bit encoded message."));
    QCOMPARE(message.parts.at(1).text.trimmed(),
             QString::fromUtf8("¡This is a Quoted Printable encoded message!"));
    QCOMPARE(message.parts.at(2).text.trimmed(), QString("This is a Base64 encoded message."));
    QCOMPARE(message.parts.at(3).data, QByteArray("This is a Base64 encoded message.\n"));
    QCOMPARE(message.parts.at(2).charset.toLower(), QString("iso-8859-1"));
    // The item is expected to take the quoted-printable part's text as its HTML body and the 7bit
    // part as its plain body.
    const MailMessageItem item = MailItemBuilder::toItem(message);
    QCOMPARE(item.bodyHtml(),
             std::optional<QString>(QString::fromUtf8("¡This is a Quoted Printable encoded message!")));
    QCOMPARE(item.bodyText(), QString("This is a 7bit encoded message."));
}

void MimeParserTest::corpusForwardedMessage()
{
    // A message that is nothing but another message: the inner text becomes the body.
    const MailMessageItem item = MailItemBuilder::fromRaw(readCorpus("msg_46.txt"));
    QCOMPARE(item.sender(), QString("Sender"));
    QCOMPARE(item.toRecipients(), QString("<someone@example.com>"));
    QCOMPARE(item.bodyText(), QString("Testing email forwarding with Groupwise 1.2.2010"));
    // The forwarded message stays a single message/rfc822 part whose data holds the inner message
    // raw, headers included, and it is not listed as an attachment.
    QCOMPARE(item.message().parts.first().mediaType, QString("message/rfc822"));
    QVERIFY(item.message().parts.first().data.contains("Subject: GroupwiseForwardingTest"));
    QVERIFY(!item.hasAttachments());
}

void MimeParserTest::corpusBinaryFilesAsGarbage()
{
    // Files in the same directory that are not mail, picked by name pattern, must still yield a
    // body and the placeholder subject.
    const QStringList files = corpusFiles({"python.*", "sndhdr.*"});
    QVERIFY(!files.isEmpty());
    for (const QString &name : files) {
        const MailMessageItem item = MailItemBuilder::fromRaw(readCorpus(name));
        QVERIFY2(!item.bodyText().isEmpty(), qPrintable(name));
        QCOMPARE(item.subject(), QString("(Pa subjekt)"));
    }
}

// Expected records are built on one thread first. Then four threads each parse every message three
// times and count results that differ in their own slot of mismatches, so no counter is shared
// between threads.
void MimeParserTest::parsesConcurrently()
{
    const QStringList files = corpusFiles({QStringLiteral("*.txt")});
    QList<QByteArray> raws;
    QList<MimeMessage> expected;
    for (const QString &name : files) {
        raws << readCorpus(name);
        expected << MimeMessageParser::parse(raws.last());
    }
    QList<int> mismatches(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Captures by reference: raws and expected are only read while the threads run, and the
        // copied t selects the thread's own counter.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                for (qsizetype i = 0; i < raws.size(); ++i) {
                    if (!(MimeMessageParser::parse(raws.at(i)) == expected.at(i)))
                        ++mismatches[t];
                }
            }
        });
    }
    // Joining every thread before the comparison makes all counters final.
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(mismatches, QList<int>(4, 0));
}

void MimeParserTest::simpleMessageRecord()
{
    // Covers encoded-word display names, a quoted name holding a comma, a group in Cc, a Subject
    // folded across two encoded words, and a Date with a +0100 offset.
    const QByteArray raw = crlf("From: =?UTF-8?Q?Dritan_Hoxha?= <Dritan@Example.AL>\n"
                                "To: \"Doe, Jane\" <jane@x.org>, bob@y.org\n"
                                "Cc: Team: ann@x.org, =?UTF-8?B?w4tyaW4=?= <erin@x.org>;\n"
                                "Subject: =?UTF-8?B?UMOrcnNow6tuZGV0amU=?=\n =?UTF-8?B?IG5nYSBUaXJhbmE=?=\n"
                                "Date: Wed, 16 Dec 2026 08:05:00 +0100\n"
                                "Message-ID: <abc@x.al>\n"
                                "In-Reply-To: <prev@x.al>\n"
                                "References: <one@x.al> <prev@x.al>\n"
                                "Content-Type: text/plain; charset=utf-8\n"
                                "Content-Transfer-Encoding: 8bit\n\n"
                                "Mirëdita!\nSi jeni?\n");
    // The \Seen and \Flagged flags drive isSeen and isFlagged, and uid 77 and sequence 5 are
    // copied into the record.
    const MailMessageItem item = MailItemBuilder::fromRaw(
        raw, MailFetchInfo{77, 5, {"\\Seen", "\\Flagged", "$Forwarded"}, raw.size()});
    QCOMPARE(item.sender(), QString("Dritan Hoxha"));
    QCOMPARE(item.senderEmail(), QString("Dritan@Example.AL"));
    QCOMPARE(item.subject(), QString::fromUtf8("Përshëndetje nga Tirana"));
    QCOMPARE(item.bodyText(), QString::fromUtf8("Mirëdita!\nSi jeni?"));
    QCOMPARE(item.preview(), QString::fromUtf8("Mirëdita! Si jeni?"));
    QVERIFY(item.isSeen());
    QVERIFY(item.isFlagged());
    QCOMPARE(item.message().uid, std::optional<qint64>(77));
    QCOMPARE(item.message().sequenceId, std::optional<qint64>(5));
    QCOMPARE(item.message().size, raw.size());
    // 08:05 at +0100 is 07:05 UTC, and the original offset of 3600 seconds is kept.
    QCOMPARE(item.receivedAt()->toUTC(), QDateTime(QDate(2026, 12, 16), QTime(7, 5), Qt::UTC));
    QCOMPARE(item.receivedAt()->offsetFromUtc(), 3600);
    // Rebuilding the recipient text re-quotes the display name that holds a comma.
    QCOMPARE(item.toRecipients(), QString("\"Doe, Jane\" <jane@x.org>, bob@y.org"));
    QCOMPARE(item.message().to.size(), 2);
    QCOMPARE(item.message().to.first(), (MailAddress{"Doe, Jane", "jane@x.org"}));
    // The group name is dropped and its members are flattened, and a member without a display name
    // gets an empty name.
    QCOMPARE(item.message().cc,
             (QList<MailAddress>{{"", "ann@x.org"}, {QString::fromUtf8("Ërin"), "erin@x.org"}}));
    QCOMPARE(item.message().messageId, QString("abc@x.al"));
    // In-Reply-To is kept as raw header text with its brackets, whereas Message-ID and References
    // are stored as bare ids.
    QCOMPARE(item.message().inReplyTo, QString("<prev@x.al>"));
    QCOMPARE(item.message().references, (QStringList{"one@x.al", "prev@x.al"}));
    QCOMPARE(item.bccRecipients(), QString());
    QVERIFY(!item.hasAttachments());
    QVERIFY(item.message().hasBody);
}

void MimeParserTest::senderLabelAndSubject_data()
{
    QTest::addColumn<QByteArray>("headers");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("subject");

    // The subject placeholder is expected even under the English locale, while the sender
    // placeholder is English text.
    QTest::newRow("bare address") << QByteArray("From: ana@x.org\n") << "ana@x.org"
                                  << "(Pa subjekt)";
    // A subject made only of spaces counts as missing.
    QTest::newRow("quoted name") << QByteArray("From: \"Ana M.\" <ana@x.org>\nSubject:   \n") << "Ana M."
                                 << "(Pa subjekt)";
    // Without a From header the sender falls back to the placeholder, and the subject is trimmed.
    QTest::newRow("no from at all") << QByteArray("Subject:  Hi  \n") << "Unknown sender"
                                    << "Hi";
    // An empty group yields no address, so it is treated like a missing From.
    QTest::newRow("name only, no address")
        << QByteArray("From: Undisclosed:;\nSubject: x\n") << "Unknown sender"
        << "x";
}

void MimeParserTest::senderLabelAndSubject()
{
    QFETCH(QByteArray, headers);
    QFETCH(QString, sender);
    QFETCH(QString, subject);
    const MailMessageItem item = MailItemBuilder::fromRaw(headers + "\nbody\n");
    QCOMPARE(item.sender(), sender);
    QCOMPARE(item.subject(), subject);
    // For fallback rows, the message is built again under the sq language, showing that the label
    // comes from the language in use when the item is made.
    if (sender == QLatin1String("Unknown sender")) {
        AppText::use(QStringLiteral("sq"));
        QCOMPARE(MailItemBuilder::fromRaw(headers + "\nbody\n").sender(),
                 QString::fromUtf8("Dërgues i panjohur"));
    }
}

void MimeParserTest::previewFromHtmlCutTo130()
{
    // The 200 'x' characters after the text make the preview long enough that it must be cut.
    const QByteArray raw = "From: a@x.org\nContent-Type: text/html; charset=utf-8\n\n"
                           "<html><head><title>T</title></head><body><p>Hello&nbsp;&amp; welcome</p>" +
                           QByteArray(200, 'x') + "</body></html>\n";
    const MailMessageItem item = MailItemBuilder::fromRaw(raw);
    QCOMPARE(item.preview().size(), 130);
    // Entities are decoded in the preview, and &nbsp; becomes a plain space.
    QVERIFY(item.preview().startsWith("Hello & welcome xxx"));
    QVERIFY(item.hasHtmlBody());
    QVERIFY(item.bodyText().startsWith("Hello&nbsp;&amp; welcome") == false);
    // bodyText is allowed, but not required, to begin with the title text.
    QVERIFY(item.bodyText().startsWith("T Hello & welcome") || item.bodyText().startsWith("Hello & welcome"));
}

void MimeParserTest::inlineImageEndToEnd()
{
    const QByteArray raw = crlf("From: a@x.org\nMIME-Version: 1.0\n"
                                "Content-Type: multipart/related; boundary=\"R\"\n\n"
                                "--R\nContent-Type: text/html; charset=us-ascii\n\n"
                                "<p>Logo: <img src=\"cid:%3clogo.1@x.org%3e\"></p>\n"
                                "--R\nContent-Type: image/png\nContent-Transfer-Encoding: base64\n"
                                "Content-ID: <logo.1@x.org>\n\niVBORw0KGgo=\n"
                                "--R--\n");
    const MailMessageItem item = MailItemBuilder::fromRaw(raw);
    // A part referenced by Content-ID without an attachment disposition becomes an inline resource
    // only.
    QVERIFY(item.attachments().isEmpty());
    QCOMPARE(item.inlineResources().size(), 1);
    const MailAttachmentItem logo = item.inlineResources().first();
    // With no filename, the inline resource is named "inline-" plus the bare Content-ID.
    QCOMPARE(logo.fileName, QString("inline-logo.1@x.org"));
    QCOMPARE(logo.contentId, std::optional<QString>("logo.1@x.org"));
    // 8 is the decoded length of the 12-character base64 body with one padding character: 12 / 4 *
    // 3 - 1 = 8.
    QCOMPARE(logo.size, 8);
    // The cid reference is replaced by a data URI carrying the part's base64 text and media type.
    QCOMPARE(item.bodyHtml(),
             std::optional<QString>("<p>Logo: <img src=\"data:image/png;base64,iVBORw0KGgo=\"></p>"));
    QCOMPARE(item.bodyText(), QString("Logo:"));
}

void MimeParserTest::attachmentNames_data()
{
    QTest::addColumn<QByteArray>("partHeaders");
    QTest::addColumn<QString>("fileName"); // empty: not an attachment
    QTest::addColumn<QString>("mimeType");

    // Each row supplies headers for the second part, and the test appends the base64 body AAEC,
    // which the check below expects as bytes 00 01 02.
    QTest::newRow("RFC 2231 UTF-8") << QByteArray(
                                           "Content-Type: application/pdf\nContent-Disposition: attachment; "
                                           "filename*=UTF-8''%C3%ABndrra%20e%20mir%C3%AB.pdf\n")
                                    << QString::fromUtf8("ëndrra e mirë.pdf") << "application/pdf";
    // The *0* and *1 segments are joined, and only the first segment carries a charset.
    QTest::newRow("RFC 2231 continuation")
        << QByteArray("Content-Type: application/octet-stream\nContent-Disposition: attachment;\n"
                      " filename*0*=ISO-8859-1''caf%E9;\n filename*1=\"_menu.txt\"\n")
        << QString::fromUtf8("café_menu.txt") << "application/octet-stream";
    QTest::newRow("RFC 2047 in a quoted name")
        << QByteArray("Content-Type: image/jpeg; name=\"=?UTF-8?B?w6dhamkuanBn?=\"\n")
        << QString::fromUtf8("çaji.jpg") << "image/jpeg";
    // An attachment without any name gets the fallback name "attachment".
    QTest::newRow("attachment without a name")
        << QByteArray("Content-Type: application/zip\nContent-Disposition: attachment\n") << "attachment"
        << "application/zip";
    // A named part with a Content-ID and no attachment disposition is expected to be inline only,
    // which the empty file name marks.
    QTest::newRow("inline named part with content id is not an attachment")
        << QByteArray("Content-Type: image/gif; name=\"a.gif\"\nContent-ID: <a@b>\n") << ""
        << "";
    // An explicit attachment disposition takes precedence over the Content-ID.
    QTest::newRow("attachment with content id stays an attachment")
        << QByteArray("Content-Type: image/gif\nContent-Disposition: attachment; filename=b.gif\nContent-ID: "
                      "<b@c>\n")
        << "b.gif"
        << "image/gif";
}

void MimeParserTest::attachmentNames()
{
    QFETCH(QByteArray, partHeaders);
    QFETCH(QString, fileName);
    QFETCH(QString, mimeType);
    // Every row shares the same leading text part, so bodyText is always "see attached".
    const QByteArray raw =
        "From: a@x.org\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"M\"\n\n"
        "--M\nContent-Type: text/plain\n\nsee attached\n"
        "--M\n" +
        partHeaders + "Content-Transfer-Encoding: base64\n\nAAEC\n--M--\n";
    const MailMessageItem item = MailItemBuilder::fromRaw(raw);
    QCOMPARE(item.bodyText(), QString("see attached"));
    // Rows with an empty fileName only check that nothing was listed.
    if (fileName.isEmpty()) {
        QVERIFY(item.attachments().isEmpty());
        return;
    }
    QCOMPARE(item.attachments().size(), 1);
    QCOMPARE(item.attachments().first().fileName, fileName);
    QCOMPARE(item.attachments().first().mimeType, mimeType);
    QCOMPARE(item.attachments().first().data, std::optional<QByteArray>(QByteArray("\x00\x01\x02", 3)));
    QCOMPARE(item.attachments().first().size, 3);
}

void MimeParserTest::addressLists_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<MailAddress>>("addresses");

    QTest::newRow("quoted name with a comma")
        << "\"Doe, Jane\" <jane@x.org>, bob@y.org"
        << QList<MailAddress>{{"Doe, Jane", "jane@x.org"}, {"", "bob@y.org"}};
    QTest::newRow("escaped quote in a name")
        << "\"Ana \\\"Ani\\\" M\" <ana@x.org>" << QList<MailAddress>{{"Ana \"Ani\" M", "ana@x.org"}};
    QTest::newRow("encoded word name") << "=?UTF-8?Q?J=C3=ABrgji?= <j@x.org>"
                                       << QList<MailAddress>{{QString::fromUtf8("Jërgji"), "j@x.org"}};
    // The group name is dropped, and the ";," between the group's end and the next address is
    // accepted.
    QTest::newRow("group flattened") << "Team: a@x.org, B <b@x.org>;, c@x.org"
                                     << QList<MailAddress>{
                                            {"", "a@x.org"}, {"B", "b@x.org"}, {"", "c@x.org"}};
    // A group with no members yields an empty list.
    QTest::newRow("empty group") << "undisclosed-recipients:;" << QList<MailAddress>{};
    // An old-style trailing comment supplies the display name.
    QTest::newRow("comment form name")
        << "barry@x.org (Barry W)" << QList<MailAddress>{{"Barry W", "barry@x.org"}};
    // Adjacent encoded words separated only by white space are joined without that space.
    QTest::newRow("name split into padded base64 words")
        << "=?UTF-8?B?w4s=?= =?UTF-8?B?cmlu?= <e@x.org>"
        << QList<MailAddress>{{QString::fromUtf8("Ërin"), "e@x.org"}};
    // Blank text yields an empty list rather than one empty address.
    QTest::newRow("blank") << "  " << QList<MailAddress>{};
}

void MimeParserTest::addressLists()
{
    QFETCH(QString, text);
    QFETCH(QList<MailAddress>, addresses);
    QCOMPARE(MimeMessageParser::parseAddressList(text), addresses);
}

void MimeParserTest::headerTexts_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("decoded");

    QTest::newRow("latin-1 Q") << QByteArray("=?ISO-8859-1?Q?Caf=E9?= au lait")
                               << QString::fromUtf8("Café au lait");
    QTest::newRow("adjacent words joined")
        << QByteArray("=?UTF-8?B?w4s=?= =?UTF-8?B?cmlu?=") << QString::fromUtf8("Ërin");
    // The folding CRLF and leading space between the two encoded words disappear in the decoded
    // text.
    QTest::newRow("long subject split over folded words")
        << QByteArray("=?UTF-8?B?UMOrcnNow6tuZGV0amU=?=\r\n =?UTF-8?B?IG5nYSBUaXJhbmE=?=")
        << QString::fromUtf8("Përshëndetje nga Tirana");
    // The UTF-8 sequence is split between the two words, so their bytes must be joined before
    // charset conversion.
    QTest::newRow("character split across Q words")
        << QByteArray("=?UTF-8?Q?=C3?= =?UTF-8?Q?=8Brin?=") << QString::fromUtf8("Ërin");
    QTest::newRow("plain text") << QByteArray("Hello") << "Hello";
    // A raw byte that isn't valid UTF-8 is read as Latin-1.
    QTest::newRow("stray latin-1 byte") << QByteArray("caf\xE9") << QString::fromUtf8("café");
    QTest::newRow("empty") << QByteArray() << "";
}

void MimeParserTest::headerTexts()
{
    QFETCH(QByteArray, raw);
    QFETCH(QString, decoded);
    QCOMPARE(MimeMessageParser::decodeHeaderText(raw), decoded);
}

void MimeParserTest::fromEnvelope()
{
    MailEnvelope envelope;
    // The fetch info has no sequence id, one flag and a size of 2048.
    envelope.fetch = MailFetchInfo{901, std::nullopt, {"\\Seen"}, 2048};
    envelope.subject = QStringLiteral("=?UTF-8?Q?Fatur=C3=AB?= nr. 7");
    // Envelope names and subjects arrive still encoded, and fromEnvelope decodes them as header
    // text.
    envelope.from = {{QStringLiteral("=?ISO-8859-1?Q?Andr=E9?="), QStringLiteral("andre@x.org")}};
    envelope.to = {{QString(), QStringLiteral("me@x.org")},
                   {QStringLiteral("Bo"), QStringLiteral("bo@x.org")}};
    envelope.date = QStringLiteral("Tue, 1 Jul 2025 10:00:00 +0000");
    envelope.messageId = QStringLiteral("<m1@x.org>");
    const MailMessageItem item = MailItemBuilder::fromEnvelope(envelope);
    QCOMPARE(item.subject(), QString::fromUtf8("Faturë nr. 7"));
    QCOMPARE(item.sender(), QString::fromUtf8("André"));
    QCOMPARE(item.senderEmail(), QString("andre@x.org"));
    QCOMPARE(item.toRecipients(), QString("me@x.org, Bo <bo@x.org>"));
    QCOMPARE(item.receivedAt()->toUTC(), QDateTime(QDate(2025, 7, 1), QTime(10, 0), Qt::UTC));
    // The envelope's bracketed Message-ID is stored as a bare id.
    QCOMPARE(item.message().messageId, QString("m1@x.org"));
    QCOMPARE(item.message().uid, std::optional<qint64>(901));
    QVERIFY(!item.message().sequenceId.has_value());
    QVERIFY(item.isSeen());
    // An envelope carries no body, so hasBody is false and the preview is empty.
    QVERIFY(!item.message().hasBody);
    QVERIFY(item.attachments().isEmpty());
    QCOMPARE(item.preview(), QString());

    // An unparsable date gives no receivedAt rather than an invalid time.
    envelope.date = QStringLiteral("not a date");
    QVERIFY(!MailItemBuilder::fromEnvelope(envelope).receivedAt().has_value());
}

// An envelope's subject and names come out as decoding the same header text gives them, white space and
// all, whether or not they hold encoded words.
void MimeParserTest::envelopeTextsDecodeAsHeaders_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QStringLiteral("Weekly report");
    QTest::newRow("spaces kept") << QStringLiteral("  two  spaces\tand a tab  ");
    QTest::newRow("folded") << QStringLiteral("first\r\n second");
    QTest::newRow("non-ASCII") << QString::fromUtf8("Faturë për muajin, 日本");
    QTest::newRow("marker only") << QStringLiteral("a =? b ?= c");
    QTest::newRow("quotes and brackets") << QStringLiteral("\"Re\" (x) <y> [z]");
    QTest::newRow("encoded word") << QStringLiteral("=?UTF-8?Q?Fatur=C3=AB?= nr. 7");
    QTest::newRow("base64 words") << QStringLiteral("=?UTF-8?B?w6s=?= =?UTF-8?B?w6c=?= end");
    QTest::newRow("empty") << QString();
}

void MimeParserTest::envelopeTextsDecodeAsHeaders()
{
    QFETCH(QString, text);
    MailEnvelope envelope;
    envelope.subject = text;
    envelope.from = {{text, QStringLiteral("a@x.org")}};
    envelope.cc = {{text, QStringLiteral("c@x.org")}};
    const MimeMessage message = MimeMessageParser::fromEnvelope(envelope);
    const QString decoded = MimeMessageParser::decodeHeaderText(text.toUtf8());
    QCOMPARE(message.subject, decoded);
    // Names are compared against the trimmed decoding, while the subject keeps its white space.
    QCOMPARE(message.from.value(0).personalName, decoded.trimmed());
    QCOMPARE(message.cc.value(0).personalName, decoded.trimmed());
}

void MimeParserTest::fetchInfoSanitised()
{
    // A negative uid or sequence becomes absent, and a negative size becomes 0.
    const MimeMessage message =
        MimeMessageParser::parse("Subject: x\n\nbody\n", MailFetchInfo{-4, -1, {}, -100});
    QVERIFY(!message.uid.has_value());
    QVERIFY(!message.sequenceId.has_value());
    QCOMPARE(message.size, 0);
}

void MimeParserTest::hostileDeepNesting()
{
    // Default limits supply the maxDepth used in the check below.
    const MimeParseLimits limits;
    // Shallow enough to be kept.
    const MailMessageItem shallow = MailItemBuilder::fromRaw(nested(10));
    QCOMPARE(shallow.bodyText(), QString("deep text"));
    // Far deeper than any real message: parsed without exhausting the stack, deep parts dropped.
    const MimeMessage deep = MimeMessageParser::parse(nested(20000));
    QCOMPARE(deep.subject, QString("deep"));
    // Every kept part must lie within maxDepth, and the item must still produce some body text.
    for (const MimePart &part : deep.parts)
        QVERIFY(part.depth <= limits.maxDepth);
    QVERIFY(!MailItemBuilder::toItem(deep).bodyText().isEmpty());
}

void MimeParserTest::hostileManyParts()
{
    // 3000 attachment parts go against a cap of 500. The first 500 are kept in order, so the last
    // one is f499.bin.
    QByteArray raw = "From: a@x.org\nContent-Type: multipart/mixed; boundary=\"P\"\n\n";
    for (int i = 0; i < 3000; ++i)
        raw += "--P\nContent-Type: application/octet-stream\nContent-Disposition: attachment; filename=f" +
               QByteArray::number(i) + ".bin\n\nx\n";
    raw += "--P--\n";
    MimeParseLimits limits;
    limits.maxParts = 500;
    const MailMessageItem item = MailItemBuilder::toItem(MimeMessageParser::parse(raw, {}, limits));
    QCOMPARE(item.attachments().size(), 500);
    QCOMPARE(item.attachments().last().fileName, QString("f499.bin"));
}

void MimeParserTest::hostileTruncatedBase64()
{
    // The base64 body holds invalid characters and control bytes and ends with no closing
    // boundary, yet the valid prefix must decode to the PDF signature.
    const QByteArray raw =
        "From: a@x.org\nContent-Type: multipart/mixed; boundary=\"T\"\n\n"
        "--T\nContent-Type: text/plain\n\nhello\n"
        "--T\nContent-Type: application/pdf\nContent-Disposition: attachment; filename=cut.pdf\n"
        "Content-Transfer-Encoding: base64\n\nJVBERi0xLjQKJ!!@@##\x01\x02JVBER";
    const MailMessageItem item = MailItemBuilder::fromRaw(raw);
    QCOMPARE(item.bodyText(), QString("hello"));
    QCOMPARE(item.attachments().size(), 1);
    QCOMPARE(item.attachments().first().fileName, QString("cut.pdf"));
    QVERIFY(item.attachments().first().data->startsWith("%PDF-1.4"));
}

void MimeParserTest::hostileBogusCharsets()
{
    // Unknown charsets in both an encoded word and the body fall back, so the body's 0xE9 byte
    // still reads as é.
    const QByteArray unknown = "From: a@x.org\nSubject: =?x-no-such?Q?abc?=\n"
                               "Content-Type: text/plain; charset=\"x-no-such-charset\"\n\ncaf\xE9 ok\n";
    const MailMessageItem item = MailItemBuilder::fromRaw(unknown);
    QCOMPARE(item.bodyText(), QString::fromUtf8("café ok"));
    QVERIFY(!item.subject().isEmpty());

    // The part declares UTF-8 but holds Latin-1 bytes, and the text is expected as if read as
    // Latin-1.
    const QByteArray lying = "From: a@x.org\nContent-Type: text/plain; charset=utf-8\n\nna\xEFve \xFF\n";
    QCOMPARE(MailItemBuilder::fromRaw(lying).bodyText(), QString::fromUtf8("naïve ÿ"));

    // A known charset other than UTF-8 must be converted through that charset.
    const QByteArray koi8 =
        "From: a@x.org\nContent-Type: text/plain; charset=koi8-r\n\n\xF0\xD2\xC9\xD7\xC5\xD4\n";
    QCOMPARE(MailItemBuilder::fromRaw(koi8).bodyText(), QString::fromUtf8("Привет"));
}

void MimeParserTest::hostileHugeDeclaredSizes()
{
    // Content-Length values beyond 64 bits, just over 32 bits, and negative, plus a size parameter
    // beyond 64 bits, must not affect the result: the attachment size is its 2 decoded bytes.
    const QByteArray raw =
        "From: a@x.org\nContent-Length: 99999999999999999999\n"
        "Content-Type: multipart/mixed; boundary=\"H\"\n\n"
        "--H\nContent-Type: text/plain\nContent-Length: 4294967297\n\nsmall\n"
        "--H\nContent-Type: application/octet-stream\nContent-Length: -1\n"
        "Content-Disposition: attachment; filename=z.bin; size=18446744073709551617\n\nzz\n--H--\n";
    // A fetch size beyond 32 bits must be kept exactly as given.
    const MailMessageItem item = MailItemBuilder::fromRaw(raw, MailFetchInfo{1, 1, {}, 9999999999999});
    QCOMPARE(item.bodyText(), QString("small"));
    QCOMPARE(item.attachments().size(), 1);
    QCOMPARE(item.attachments().first().size, 2);
    QCOMPARE(item.message().size, 9999999999999);
}

void MimeParserTest::hostileOversizedMessageKeepsHeaders()
{
    const QByteArray raw =
        "From: Big <big@x.org>\nSubject: big\nContent-Type: text/plain\n\n" + QByteArray(5000, 'a');
    MimeParseLimits limits;
    // 5000 body bytes go against a 1000-byte limit. Headers are still parsed but no parts are
    // kept, so the body falls back to the placeholder.
    limits.maxMessageBytes = 1000;
    const MailMessageItem item = MailItemBuilder::toItem(MimeMessageParser::parse(raw, {}, limits));
    QCOMPARE(item.subject(), QString("big"));
    QCOMPARE(item.sender(), QString("Big"));
    QVERIFY(item.message().parts.isEmpty());
    QCOMPARE(item.bodyText(), QString("This email has no text content."));
}

void MimeParserTest::hostileGarbage_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("only newlines") << QByteArray("\n\n\r\n");
    // The explicit length keeps the embedded NUL bytes, where the char-pointer constructor would
    // stop at the first one.
    QTest::newRow("nul bytes") << QByteArray("Subject: a\0b\n\n\0\0\0", 14);
    QTest::newRow("no colon headers") << QByteArray("this is not a header\nnor this\n\nbody");
    QTest::newRow("unterminated boundary") << QByteArray(
        "Content-Type: multipart/mixed; boundary=\"U\"\n\n--U\nContent-Type: text/html\n\n<p>x");
    // An empty boundary turns the bare "--" lines into delimiter-like lines.
    QTest::newRow("empty boundary") << QByteArray(
        "Content-Type: multipart/mixed; boundary=\"\"\n\n--\n\n--\n");
    QTest::newRow("multipart without boundary") << QByteArray("Content-Type: multipart/alternative\n\nbody");
    // Encoded words with invalid base64, invalid Q escapes and unterminated markers.
    QTest::newRow("broken encoded words")
        << QByteArray("Subject: =?UTF-8?B?###?= =?UTF-8?Q?=ZZ?= =?\nFrom: =?utf-8?q?<\n\nx");
    QTest::newRow("quoted-printable garbage") << QByteArray(
        "Content-Type: text/plain\nContent-Transfer-Encoding: quoted-printable\n\n=\n=Z=\xFF=0");
    // Parameter continuations with an empty value, a huge index and a truncated extended value.
    QTest::newRow("absurd parameters")
        << QByteArray("Content-Type: text/plain; charset*0*=''; charset*99999999=x; name*=utf-8'en'%\n\nz");
    QTest::newRow("rfc822 inside rfc822 without body")
        << QByteArray("Content-Type: message/rfc822\n\nContent-Type: message/rfc822\n\n");
}

// Whatever the input, the item must have a non-empty subject, body and sender, and the body must
// already be in the form SafeText::wellFormed returns.
void MimeParserTest::hostileGarbage()
{
    QFETCH(QByteArray, raw);
    const MailMessageItem item = MailItemBuilder::fromRaw(raw);
    QVERIFY(!item.subject().isEmpty());
    QVERIFY(!item.bodyText().isEmpty());
    QVERIFY(!item.sender().isEmpty());
    QCOMPARE(SafeText::wellFormed(item.bodyText()), item.bodyText());
}

// Runs the test slots without creating a QApplication object.
QTEST_APPLESS_MAIN(MimeParserTest)
#include "tst_mime_parser.moc"
