// Pure logic of the mail services: sync plans, search criteria, security texts, staging names, paging,
// DATA dot-stuffing (also fed in pieces), the copy for SMTP without Bcc, the delivery option headers, and
// the time limits that name a step.
#include "mail/protocol/message/delivery_headers.h"
#include "mail/protocol/services/imap_mail_operations.h"
#include "mail/protocol/services/imap_mailbox_name.h"
#include "mail/protocol/services/imap_search_criteria.h"
#include "mail/protocol/services/imap_sync_planner.h"
#include "mail/protocol/services/mail_deadlines.h"
#include "mail/protocol/services/mail_failure.h"
#include "mail/protocol/services/mail_socket_type.h"
#include "mail/protocol/services/smtp_connection.h"
#include "mail/protocol/services/smtp_data_encoder.h"
#include "mail/protocol/services/smtp_mail_operations.h"

#include <QTest>

using OptInt = std::optional<qint64>;
// QTest data columns need these types registered as metatypes.
Q_DECLARE_METATYPE(OptInt)
Q_DECLARE_METATYPE(ImapSyncPlan)
Q_DECLARE_METATYPE(MailSocketType)
Q_DECLARE_METATYPE(DeliveryOptions::Priority)

class TstMailProtocolLogic : public QObject {
    Q_OBJECT

private slots:
    void syncPlan_data();
    void syncPlan();
    void textCriteria_data();
    void textCriteria();
    void socketType_data();
    void socketType();
    void stagedName_data();
    void stagedName();
    void domainFromEmail();
    void pageRange();
    void dotStuffing();
    void dotStuffingInPieces_data();
    void dotStuffingInPieces();
    void withoutHeader_data();
    void withoutHeader();
    void deliveryHeaders_data();
    void deliveryHeaders();
    void nestedLimits();
    void mailboxNames_data();
    void mailboxNames();
};

// Each row has the server's UIDNEXT and UIDVALIDITY, the last UID stored locally and the stored
// validity. The expected plan is written as {rebuild, first range, second range}.
void TstMailProtocolLogic::syncPlan_data()
{
    QTest::addColumn<OptInt>("uidNext");
    QTest::addColumn<OptInt>("uidValidity");
    QTest::addColumn<qint64>("lastUid");
    QTest::addColumn<OptInt>("stored");
    QTest::addColumn<ImapSyncPlan>("expected");
    ImapSyncPlan rebuild;
    rebuild.rebuild = true;
    QTest::newRow("first sync") << OptInt(10) << OptInt(5) << qint64(0) << OptInt() << rebuild;
    QTest::newRow("validity changed") << OptInt(10) << OptInt(6) << qint64(9) << OptInt(5) << rebuild;
    // lastUid 40 and uidNext 50 give new UIDs 41..49. The second range is the 30 UIDs ending at
    // 40, that is 11..40.
    QTest::newRow("new mail") << OptInt(50) << OptInt(5) << qint64(40) << OptInt(5)
                              << ImapSyncPlan{false, ImapUidRange{41, 49}, ImapUidRange{11, 40}};
    // uidNext 8 follows lastUid 7, so there is no first range, and the 30-UID window is clamped to
    // 1..7.
    QTest::newRow("nothing new, small folder") << OptInt(8) << OptInt(5) << qint64(7) << OptInt(5)
                                               << ImapSyncPlan{false, std::nullopt, ImapUidRange{1, 7}};
    // Unlike "first sync", the last UID is 30 rather than 0, and no rebuild is planned even
    // without a stored validity.
    QTest::newRow("no uidnext, no stored validity") << OptInt() << OptInt(5) << qint64(30) << OptInt()
                                                    << ImapSyncPlan{false, std::nullopt, ImapUidRange{1, 30}};
}

void TstMailProtocolLogic::syncPlan()
{
    QFETCH(OptInt, uidNext);
    QFETCH(OptInt, uidValidity);
    QFETCH(qint64, lastUid);
    QFETCH(OptInt, stored);
    QFETCH(ImapSyncPlan, expected);
    QVERIFY(ImapSyncPlanner::create(uidNext, uidValidity, lastUid, stored) == expected);
}

void TstMailProtocolLogic::textCriteria_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("criteria");
    // Blank input yields no criteria, compared here as an empty string.
    QTest::newRow("blank") << QStringLiteral("  \r\n ") << QString();
    // Quotes, backslashes and line breaks become spaces, and runs of spaces collapse: the input
    // gives "a b c d".
    QTest::newRow("ascii") << QStringLiteral(" a  \"b\"\\c\nd ") << QStringLiteral("TEXT \"a b c d\"");
    QTest::newRow("albanian") << QStringLiteral("faturë") << QStringLiteral("CHARSET UTF-8 TEXT \"faturë\"");
    // Input longer than 200 characters is cut to 200.
    QTest::newRow("long") << QString(300, QLatin1Char('x'))
                          << QStringLiteral("TEXT \"") + QString(200, QLatin1Char('x')) + QLatin1Char('"');
}

void TstMailProtocolLogic::textCriteria()
{
    QFETCH(QString, input);
    QFETCH(QString, criteria);
    const auto search = imapTextCriteria(input);
    QCOMPARE(search ? search->criteria() : QString(), criteria);
}

void TstMailProtocolLogic::socketType_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<MailSocketType>("type");
    // Matching ignores case. The empty text and any unknown text, including an untrimmed " tls",
    // fall back to implicit TLS.
    QTest::newRow("starttls") << "STARTTLS" << MailSocketType::startTls;
    QTest::newRow("tls") << "TLS" << MailSocketType::startTls;
    QTest::newRow("none") << "none" << MailSocketType::plain;
    QTest::newRow("plain") << "Plain" << MailSocketType::plain;
    QTest::newRow("ssl") << "ssl" << MailSocketType::implicitTls;
    QTest::newRow("empty") << "" << MailSocketType::implicitTls;
    QTest::newRow("padded is not trimmed") << " tls" << MailSocketType::implicitTls;
}

void TstMailProtocolLogic::socketType()
{
    QFETCH(QString, text);
    QFETCH(MailSocketType, type);
    QCOMPARE(mailSocketTypeFor(text), type);
}

void TstMailProtocolLogic::stagedName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("staged");
    // Each forbidden character becomes one underscore. Blank names become "attachment.bin", and
    // whitespace runs collapse and are trimmed.
    QTest::newRow("separators") << "re/po:rt?.txt"
                                << "re_po_rt_.txt";
    QTest::newRow("spaces only") << "   "
                                 << "attachment.bin";
    QTest::newRow("white space runs") << " a \t b.pdf "
                                      << "a b.pdf";
    QTest::newRow("all forbidden") << "<>:\"/\\|?*"
                                   << "_________";
}

void TstMailProtocolLogic::stagedName()
{
    QFETCH(QString, name);
    QFETCH(QString, staged);
    QCOMPARE(SmtpMailOperations::_stagedName(name), staged);
}

void TstMailProtocolLogic::domainFromEmail()
{
    // The domain is the part after a single "@". No "@", or more than one, gives "localhost".
    QCOMPARE(SmtpMailOperations::_domainFromEmail(QStringLiteral("a@vontari.test")),
             QStringLiteral("vontari.test"));
    QCOMPARE(SmtpMailOperations::_domainFromEmail(QStringLiteral("nobody")), QStringLiteral("localhost"));
    QCOMPARE(SmtpMailOperations::_domainFromEmail(QStringLiteral("a@b@c")), QStringLiteral("localhost"));
}

void TstMailProtocolLogic::pageRange()
{
    using Range = std::optional<std::pair<qint64, qint64>>;
    // `pageRange(total, page)` gives sequence numbers, 30 per page from the newest. With 75
    // messages, page 1 is 46..75, page 3 is 1..15 and page 4 is empty; 0 messages give no range.
    QVERIFY(ImapMailOperations::pageRange(0, 1) == Range());
    QVERIFY(ImapMailOperations::pageRange(10, 1) == Range(std::make_pair(1, 10)));
    QVERIFY(ImapMailOperations::pageRange(75, 1) == Range(std::make_pair(46, 75)));
    QVERIFY(ImapMailOperations::pageRange(75, 3) == Range(std::make_pair(1, 15)));
    QVERIFY(ImapMailOperations::pageRange(75, 4) == Range());
}

void TstMailProtocolLogic::dotStuffing()
{
    // Bare LF becomes CRLF, a line starting with "." gains one more ".", and a missing final CRLF
    // is added.
    QCOMPARE(SmtpConnection::dotStuffed("a\n.b\r\n..c\nd"), QByteArray("a\r\n..b\r\n...c\r\nd\r\n"));
    QCOMPARE(SmtpConnection::dotStuffed(".\r\n"), QByteArray("..\r\n"));
}

void TstMailProtocolLogic::dotStuffingInPieces_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("mixed line ends and dots")
        << QByteArray("a\n.b\r\n..c\nd") << QByteArray("a\r\n..b\r\n...c\r\nd\r\n");
    // A lone CR also ends a line.
    QTest::newRow("lone CR") << QByteArray("x\ry\r") << QByteArray("x\r\ny\r\n");
    // The first CR is a lone one and the CR LF after it a second line end, so the final "." line
    // becomes ".." with CRLF.
    QTest::newRow("CR CR LF") << QByteArray("\r\r\n.") << QByteArray("\r\n\r\n..\r\n");
    QTest::newRow("a line of a dot") << QByteArray("a\r\n.\r\nb\r\n") << QByteArray("a\r\n..\r\nb\r\n");
    // An empty message still ends with one CRLF.
    QTest::newRow("empty") << QByteArray() << QByteArray("\r\n");
}

void TstMailProtocolLogic::dotStuffingInPieces()
{
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, expected);
    QCOMPARE(SmtpConnection::dotStuffed(message), expected);
    // Split anywhere (also between CR and LF, or before a dot), the pieces give the same bytes.
    for (qsizetype cut = 0; cut <= message.size(); ++cut) {
        SmtpDataEncoder encoder;
        encoder.feed(QByteArrayView(message).first(cut));
        QByteArray out = encoder.take();
        encoder.feed(QByteArrayView(message).sliced(cut));
        encoder.finish();
        out += encoder.take();
        QCOMPARE(out, expected);
    }
}

void TstMailProtocolLogic::withoutHeader_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("expected");

    // The blank line ends the headers, so a Bcc line after it is body text and stays.
    const QByteArray body = "\r\nBcc: stays in the body\r\n";
    QTest::newRow("one line") << QByteArray("From: a@x\r\nBcc: b@x\r\nSubject: s\r\n" + body)
                              << QByteArray("From: a@x\r\nSubject: s\r\n" + body);
    // Continuation lines starting with a tab or space go with the header, and "BCC" matches
    // regardless of case.
    QTest::newRow("folded") << QByteArray("From: a@x\r\nBCC: b@x,\r\n\tc@x,\r\n d@x\r\nTo: e@x\r\n" + body)
                            << QByteArray("From: a@x\r\nTo: e@x\r\n" + body);
    QTest::newRow("first and last") << QByteArray("Bcc: b@x\r\nTo: e@x\r\nbcc: c@x\r\n" + body)
                                    << QByteArray("To: e@x\r\n" + body);
    // Only the exact name followed by ":" matches, so "Bccx" and "Bcc-Note" stay.
    QTest::newRow("a name that only starts alike")
        << QByteArray("Bccx: 1\r\nBcc-Note: 2\r\n" + body) << QByteArray("Bccx: 1\r\nBcc-Note: 2\r\n" + body);
    QTest::newRow("none") << QByteArray("To: e@x\r\n" + body) << QByteArray("To: e@x\r\n" + body);
}

void TstMailProtocolLogic::withoutHeader()
{
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, expected);
    QByteArray joined;
    // The result is a sequence of views into `message`, joined here to compare bytes.
    for (const QByteArrayView piece : SmtpMailOperations::_withoutHeader(message, "Bcc"))
        joined += piece.toByteArray();
    QCOMPARE(joined, expected);
}

void TstMailProtocolLogic::deliveryHeaders_data()
{
    QTest::addColumn<DeliveryOptions::Priority>("priority");
    QTest::addColumn<bool>("readReceipt");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("normal") << DeliveryOptions::Priority::normal << false << QStringList();
    QTest::newRow("high") << DeliveryOptions::Priority::high << false
                          << QStringList{QStringLiteral("X-Priority: 1 (Highest)"),
                                         QStringLiteral("Importance: high")};
    // Priority headers come first, then Disposition-Notification-To with the trimmed address.
    QTest::newRow("low with read receipt")
        << DeliveryOptions::Priority::low << true
        << QStringList{QStringLiteral("X-Priority: 5 (Lowest)"), QStringLiteral("Importance: low"),
                       QStringLiteral("Disposition-Notification-To: eva@vontari.test")};
    QTest::newRow("read receipt only")
        << DeliveryOptions::Priority::normal << true
        << QStringList{QStringLiteral("Disposition-Notification-To: eva@vontari.test")};
}

void TstMailProtocolLogic::deliveryHeaders()
{
    QFETCH(DeliveryOptions::Priority, priority);
    QFETCH(bool, readReceipt);
    QFETCH(QStringList, expected);
    DeliveryOptions options;
    options.priority = priority;
    options.readReceipt = readReceipt;
    options.deliveryReceipt = true; // never a header
    QStringList lines;
    // The address is given padded with spaces; the expected header value is trimmed.
    for (const OutgoingHeader &header : DeliveryHeaders::of(options, QStringLiteral(" eva@vontari.test ")))
        lines << QString::fromLatin1(header.name) + QStringLiteral(": ") + header.value;
    QCOMPARE(lines, expected);
}

void TstMailProtocolLogic::nestedLimits()
{
    // Both nested calls share these deadlines, so `check()` tests the innermost active limit.
    MailDeadlines deadlines;
    // The inner limit runs out first: its own failure text is reported.
    try {
        // The outer limit is 5 s and the inner one 0 s, so `check()` fails on the inner limit. The
        // inner failure factory's error is the one that propagates.
        runWithinLimit(
            deadlines, 5,
            [&] {
                return runWithinLimit(
                    deadlines, 0,
                    [&] {
                        deadlines.check();
                        return 0;
                    },
                    [] { return MailFailure::of(MailError::Kind::timeout, QStringLiteral("inner")); });
            },
            [] { return MailFailure(MailError::stepTimeout(QStringLiteral("outer"), 5)); });
        QFAIL("no failure");
    } catch (const MailFailure &failure) {
        QCOMPARE(failure.error(), MailError::of(MailError::Kind::timeout, QStringLiteral("inner")));
    }
    // An expired step names itself.
    try {
        runWithinLimit(
            deadlines, 0,
            [&] {
                deadlines.check();
                return 0;
            },
            [] { return MailFailure(MailError::stepTimeout(QStringLiteral("load-inbox"), 35)); });
        QFAIL("no failure");
    } catch (const MailFailure &failure) {
        QCOMPARE(failure.error(), MailError::stepTimeout(QStringLiteral("load-inbox"), 35));
    }
    // With both limits ended, `callTimeout` passes 20 through unchanged.
    QCOMPARE(deadlines.callTimeout(20), std::time_t(20));
}

void TstMailProtocolLogic::mailboxNames_data()
{
    // `decode` turns IMAP modified UTF-7 mailbox names into display text. "&-" stands for a
    // literal ampersand, and malformed input is returned unchanged.
    QTest::addColumn<QString>("encoded");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ascii") << "INBOX"
                           << "INBOX";
    QTest::newRow("umlaut") << "Entw&APw-rfe"
                            << "Entwürfe";
    QTest::newRow("albanian") << "T&AOs- d&AOs-rguara"
                              << "Të dërguara";
    QTest::newRow("ampersand") << "Q&-A"
                               << "Q&A";
    QTest::newRow("cjk") << "&ZeVnLIqe-"
                         << "日本語";
    QTest::newRow("surrogate pair") << "&2D3eAA-"
                                    << "😀";
    QTest::newRow("unterminated") << "Drafts&AOs"
                                  << "Drafts&AOs";
    QTest::newRow("not base64") << "a&*!-b"
                                << "a&*!-b";
}

void TstMailProtocolLogic::mailboxNames()
{
    QFETCH(QString, encoded);
    QFETCH(QString, shown);
    QCOMPARE(ImapMailboxName::decode(encoded), shown);
}

QTEST_GUILESS_MAIN(TstMailProtocolLogic)
#include "tst_mail_protocol_logic.moc"
