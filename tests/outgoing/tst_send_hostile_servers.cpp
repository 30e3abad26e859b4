// Sending against scripted servers doing what real ones will not: refusing the login or a recipient,
// closing in the middle of the message, never answering, refusing the Sent copy; and what is refused
// before any server is asked (attachments over the limit, addresses that would break the SMTP dialogue).
// Each ends in a typed failure the screen words in the user's language, and the SMTP server holds at most
// the one message it accepted.
#include "mail/protocol/services/smtp_mail_service.h"
#include "support/run_task.h"
#include "support/scripted_imap_server.h"
#include "support/scripted_smtp_server.h"

#include "foundation/localization.h"
#include "mailbox/mail_error_text.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

const QByteArray kGreeting = "* OK [CAPABILITY IMAP4rev1 AUTH=PLAIN UIDPLUS] fake ready\r\n";
const QByteArray kList = "* LIST (\\HasNoChildren) \"/\" INBOX\r\n* LIST (\\Sent) \"/\" Sent\r\n"
                         "* LIST (\\Drafts) \"/\" Drafts\r\n";
const QString kFrom = QStringLiteral("eva@vontari.test");
const QString kTo = QStringLiteral("drita@vontari.test");

using Setup = std::function<void(ScriptedSmtpServer &)>;

} // namespace

Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(MailError::Kind)

class TstSendHostileServers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppText::use(QStringLiteral("en")); }
    void refusedSend_data();
    void refusedSend();
    void refusedBeforeAnyServer_data();
    void refusedBeforeAnyServer();
    void deliveryReceipt_data();
    void deliveryReceipt();
    void refusedSentCopyIsAWarning();

private:
    StoredAccount account(quint16 imapPort, quint16 smtpPort) const
    {
        StoredAccount a;
        a.email = kFrom;
        a.mailPassword = QStringLiteral("secret-pass");
        a.imapHost = QStringLiteral("127.0.0.1");
        a.imapPort = imapPort;
        a.imapSecurity = QStringLiteral("plain");
        a.smtpHost = QStringLiteral("127.0.0.1");
        a.smtpPort = smtpPort;
        a.smtpSecurity = QStringLiteral("plain");
        return a;
    }
    SmtpMailService service() const { return SmtpMailService(QString(), m_temp.path(), SmtpTimeouts{2, 5}); }
    bool stagingEmpty() const
    {
        return QDir(QDir(m_temp.path()).filePath(QStringLiteral("vontari_mail_send")))
            .entryList(QDir::Files)
            .isEmpty();
    }

    QTemporaryDir m_temp;
};

void TstSendHostileServers::refusedSend_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<MailError::Kind>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("messagesAtServer");

    QTest::newRow("login refused") << Setup([](ScriptedSmtpServer &s) {
        s.script("AUTH", "535 5.7.8 Authentication credentials invalid");
    }) << MailError::Kind::authentication
                                   << QString() << 0;
    QTest::newRow("recipient refused") << Setup([](ScriptedSmtpServer &s) {
        s.script("RCPT <drita@vontari.test>", "550 5.1.1 No such user here");
    }) << MailError::Kind::recipientRejected
                                       << kTo << 0;
    QTest::newRow("closed in the middle of the message")
        << Setup([](ScriptedSmtpServer &s) { s.closeDuringMessageAfter(64 * 1024); })
        << MailError::Kind::connectionLost << QString() << 0;
    QTest::newRow("message refused") << Setup([](ScriptedSmtpServer &s) {
        s.script(".", "554 5.6.0 Message refused");
    }) << MailError::Kind::serverRejected
                                     << QString() << 1;
    QTest::newRow("never greets") << Setup([](ScriptedSmtpServer &s) { s.setGreeting("HANG"); })
                                  << MailError::Kind::timeout << QString() << 0;
    QTest::newRow("silent after the message") << Setup([](ScriptedSmtpServer &s) { s.script(".", "HANG"); })
                                              << MailError::Kind::timeout << QString() << 1;
}

void TstSendHostileServers::refusedSend()
{
    QFETCH(Setup, setup);
    QFETCH(MailError::Kind, kind);
    QFETCH(QString, name);
    QFETCH(int, messagesAtServer);

    ScriptedImapServer imap(kGreeting);
    imap.script("LIST", kList);
    ScriptedSmtpServer smtp;
    setup(smtp);
    SmtpMailService mail = service();
    // Large enough that the message crosses several network writes.
    const QList<OutgoingAttachment> attachments = {
        {QStringLiteral("report.bin"), QByteArray(512 * 1024, 'r')}};
    std::optional<MailError> error;
    try {
        TestTask::run(mail.send(account(imap.port(), smtp.port()), {kTo}, {}, {}, QStringLiteral("Report"),
                                QStringLiteral("<p>Hello</p>"), QStringLiteral("Hello"), attachments),
                      30000);
    } catch (const SmtpMailException &e) {
        error = e.error();
    }
    QVERIFY2(error, "the send did not fail");
    QCOMPARE(error->kind, kind);
    QCOMPARE(error->action, MailError::Action::send);
    QCOMPARE(error->name, name);
    QCOMPARE(smtp.messages().size(), messagesAtServer);
    // Nothing was filed in Sent, the staged copy is gone, and the failure has words in both languages.
    QVERIFY(!imap.commands().contains("APPEND"));
    QVERIFY(stagingEmpty());
    const QString english = MailErrorText::of(*error);
    AppText::use(QStringLiteral("sq"));
    const QString albanian = MailErrorText::of(*error);
    AppText::use(QStringLiteral("en"));
    QVERIFY2(english.startsWith(QStringLiteral("Sending failed: ")), qPrintable(english));
    QVERIFY2(albanian.startsWith(QStringLiteral("Dërgimi dështoi: ")), qPrintable(albanian));
    if (!name.isEmpty())
        QVERIFY(english.contains(name) && albanian.contains(name));
}

void TstSendHostileServers::refusedBeforeAnyServer_data()
{
    QTest::addColumn<QStringList>("to");
    QTest::addColumn<QStringList>("bcc");
    QTest::addColumn<qint64>("attachmentBytes");
    QTest::addColumn<MailError::Kind>("kind");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("albanian");
    // A draft may hold addresses still being typed: only its size is refused.
    QTest::addColumn<bool>("draftToo");

    const QString tooLargeEn = QStringLiteral("Attachments cannot be larger than 50 MB in total.");
    const QString tooLargeSq = QStringLiteral("Madhësia totale e bashkëngjitjeve nuk mund të kalojë 50 MB.");
    QTest::newRow("60 MB attachment") << QStringList{kTo} << QStringList() << qint64(60 * 1024 * 1024)
                                      << MailError::Kind::messageTooLarge << tooLargeEn << tooLargeSq << true;
    QTest::newRow("one byte over the limit")
        << QStringList{kTo} << QStringList() << qint64(52'428'801) << MailError::Kind::messageTooLarge
        << tooLargeEn << tooLargeSq << true;
    QTest::newRow("line break starting a command")
        << QStringList{QStringLiteral("drita@vontari.test>\r\nRCPT TO:<spy@example.org")} << QStringList()
        << qint64(0) << MailError::Kind::invalidAddress
        << QStringLiteral("The address \"drita@vontari.test> RCPT TO:<spy@example.org\" cannot be used.")
        << QStringLiteral("Adresa \"drita@vontari.test> RCPT TO:<spy@example.org\" nuk mund të përdoret.")
        << false;
    QTest::newRow("NUL in a Bcc address")
        << QStringList{kTo} << QStringList{QStringLiteral("spy@example.org") + QChar(0) + QStringLiteral("x")}
        << qint64(0) << MailError::Kind::invalidAddress
        << QStringLiteral("The address \"spy@example.org x\" cannot be used.")
        << QStringLiteral("Adresa \"spy@example.org x\" nuk mund të përdoret.") << false;
    QTest::newRow("display name form")
        << QStringList{QStringLiteral("Drita <drita@vontari.test>")} << QStringList() << qint64(0)
        << MailError::Kind::invalidAddress
        << QStringLiteral("The address \"Drita <drita@vontari.test>\" cannot be used.")
        << QStringLiteral("Adresa \"Drita <drita@vontari.test>\" nuk mund të përdoret.") << false;
}

void TstSendHostileServers::refusedBeforeAnyServer()
{
    QFETCH(QStringList, to);
    QFETCH(QStringList, bcc);
    QFETCH(qint64, attachmentBytes);
    QFETCH(MailError::Kind, kind);
    QFETCH(QString, english);
    QFETCH(QString, albanian);
    QFETCH(bool, draftToo);

    ScriptedImapServer imap(kGreeting);
    ScriptedSmtpServer smtp;
    SmtpMailService mail = service();
    QList<OutgoingAttachment> attachments;
    if (attachmentBytes > 0)
        attachments << OutgoingAttachment{QStringLiteral("video.mp4"), QByteArray(attachmentBytes, 'v')};
    for (const bool draft : {false, true}) {
        if (draft && !draftToo)
            continue;
        std::optional<MailError> error;
        try {
            const StoredAccount a = account(imap.port(), smtp.port());
            if (draft) {
                TestTask::run(mail.saveDraft(a, to, {}, bcc, QStringLiteral("Video"), QString(),
                                             QStringLiteral("See attached"), attachments, std::nullopt),
                              30000);
            } else {
                TestTask::run(mail.send(a, to, {}, bcc, QStringLiteral("Video"), QString(),
                                        QStringLiteral("See attached"), attachments),
                              30000);
            }
        } catch (const SmtpMailException &e) {
            error = e.error();
        }
        QVERIFY2(error, draft ? "the draft was saved" : "the send did not fail");
        QCOMPARE(error->kind, kind);
        QCOMPARE(error->action, draft ? MailError::Action::saveDraft : MailError::Action::send);
        QCOMPARE(MailErrorText::failure(*error), english);
        AppText::use(QStringLiteral("sq"));
        QCOMPARE(MailErrorText::failure(*error), albanian);
        AppText::use(QStringLiteral("en"));
    }
    QVERIFY(!imap.sawConnection());
    QVERIFY(!smtp.sawConnection());
    QVERIFY(stagingEmpty());
}

void TstSendHostileServers::deliveryReceipt_data()
{
    QTest::addColumn<bool>("serverOffersDsn");
    QTest::addColumn<bool>("wanted");
    QTest::addColumn<bool>("requested");

    QTest::newRow("offered and wanted") << true << true << true;
    QTest::newRow("offered, not wanted") << true << false << false;
    QTest::newRow("wanted, not offered") << false << true << false;
}

void TstSendHostileServers::deliveryReceipt()
{
    QFETCH(bool, serverOffersDsn);
    QFETCH(bool, wanted);
    QFETCH(bool, requested);

    ScriptedImapServer imap(kGreeting);
    imap.script("LIST", kList);
    ScriptedSmtpServer smtp;
    QList<QByteArray> extensions = {"AUTH PLAIN LOGIN", "8BITMIME"};
    if (serverOffersDsn)
        extensions << "DSN";
    smtp.setExtensions(extensions);
    DeliveryOptions options;
    options.deliveryReceipt = wanted;
    const QString cc = QStringLiteral("arben@vontari.test");
    SmtpMailService mail = service();
    const SmtpSendResult result =
        TestTask::run(mail.send(account(imap.port(), smtp.port()), {kTo}, {cc}, {}, QStringLiteral("Receipt"),
                                QString(), QStringLiteral("Hello"), {}, options),
                      30000);
    QVERIFY(result.sent);
    QCOMPARE(result.deliveryReceiptRequested, requested);
    QCOMPARE(smtp.messages().size(), 1);

    QList<QByteArray> envelope;
    for (const QByteArray &command : smtp.commands()) {
        if (command.startsWith("MAIL") || command.startsWith("RCPT"))
            envelope << command;
    }
    const QByteArray ret = requested ? " RET=HDRS" : "";
    const QByteArray notify = requested ? " NOTIFY=SUCCESS,FAILURE" : "";
    const QList<QByteArray> expected = {"MAIL FROM:<" + kFrom.toUtf8() + ">" + ret,
                                        "RCPT TO:<" + kTo.toUtf8() + ">" + notify,
                                        "RCPT TO:<" + cc.toUtf8() + ">" + notify};
    QCOMPARE(envelope, expected);
    // A delivery receipt is asked of the server only: it is no header of the message.
    QVERIFY(!smtp.messages().first().contains("Disposition-Notification-To"));
}

void TstSendHostileServers::refusedSentCopyIsAWarning()
{
    ScriptedImapServer imap(kGreeting);
    imap.script("LIST", kList);
    imap.script("APPEND", "NO:[OVERQUOTA] Quota exceeded");
    imap.script("CREATE", "NO:[ALREADYEXISTS] Mailbox exists");
    ScriptedSmtpServer smtp;
    SmtpMailService mail = service();
    const SmtpSendResult result = TestTask::run(
        mail.send(account(imap.port(), smtp.port()), {kTo}, {}, {}, QStringLiteral("Quota"), QString(),
                  QStringLiteral("Hello"), {{QStringLiteral("a.txt"), QByteArray("attached")}}),
        30000);
    // The server took the message once: the send succeeded, and only the Sent copy is missing.
    QCOMPARE(smtp.messages().size(), 1);
    QVERIFY(result.sent);
    QVERIFY(!result.savedToSent);
    QVERIFY(result.sentCopyError);
    QCOMPARE(result.sentCopyError->kind, MailError::Kind::serverRejected);
    QVERIFY2(imap.commands().count("APPEND") >= 2, imap.commands().join(' ').constData());
    const QString warning = MailErrorText::sentCopyWarning(*result.sentCopyError);
    QVERIFY2(warning.startsWith(QStringLiteral("The email was sent, but the copy was not saved to Sent: ")),
             qPrintable(warning));
    QVERIFY(stagingEmpty());
}

QTEST_GUILESS_MAIN(TstSendHostileServers)
#include "tst_send_hostile_servers.moc"
