// Sending as the compose screen does (initial fields, recipients, bodies with signature and quote), against
// the demo provider (SMTP submission with AUTH and TLS delivering into Dovecot), every message read back over
// IMAP and parsed: a new message, a reply to all and a forward with attachments and inline pictures (at each
// recipient, at the Bcc recipient and in Sent); the delivery options' headers; subjects that try to start a
// header of their own, sent and kept as drafts; a server draft saved, replaced and deleted; and a reply to a
// reply, sent and kept as a draft, threaded by In-Reply-To and References.
#include "delivered_mail.h"

#include "mail/protocol/message/mail_item_builder.h"
#include "mail/protocol/services/smtp_mail_service.h"
#include "mailbox/compose/compose_addresses.h"
#include "mailbox/compose/compose_bodies.h"
#include "mailbox/compose/compose_initial_fields.h"
#include "support/demo_account.h"
#include "support/demo_provider_fixture.h"
#include "support/run_task.h"

#include "foundation/localization.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A 1x1 PNG.
const QByteArray kPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");

// The picture is embedded as a data URI, the same form the compose bodies carry. Sending must turn
// it into a related part referenced by cid.
QString dataImage(const QByteArray &png)
{
    return QStringLiteral("<img src=\"data:image/png;base64,") + QString::fromLatin1(png.toBase64()) +
           QStringLiteral("\" alt=\"chart\">");
}

// Each Who value maps to one demo mailbox through this helper. The token is cleared, so every
// connection signs in with the password.
StoredAccount demoAccount(const DemoProviderFixture &provider, const QString &email, const QString &password)
{
    // These tests sign in without the provider's API: no token.
    StoredAccount a = demoStoredAccount(provider, email, password);
    a.accessToken.clear();
    return a;
}

// In most sends the main account is the sender and the second is the recipient; legacy takes the
// Cc or Bcc copy.
enum class Who { main, second, legacy };

} // namespace

// These declarations let QFETCH carry these types through the data columns.
Q_DECLARE_METATYPE(QList<OutgoingAttachment>)
Q_DECLARE_METATYPE(DeliveryOptions::Priority)
Q_DECLARE_METATYPE(QList<Who>)
Q_DECLARE_METATYPE(ComposeMode)

class TstComposeDelivery : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void sendAndReadBack_data();
    void sendAndReadBack();
    void deliveryOptions_data();
    void deliveryOptions();
    void headerInjection_data();
    void headerInjection();
    void draftSavedReplacedDeleted();
    void replyChainThreads();

private:
    StoredAccount account(Who who) const;
    QStringList addresses(const QList<Who> &who) const;
    QList<DeliveredMessage> find(Who who, const QString &folder, const QString &marker) const;
    QString folderOf(Who who, MailboxFlag flag) const;
    // The message replied to and forwarded, sent to the main account once.
    MailMessageItem source();

    DemoProviderFixture m_provider;
    QTemporaryDir m_temp;
    // It is built in initTestCase with the provider's CA file and the test's temporary directory,
    // where it keeps its working files while sending.
    SmtpMailService m_smtp;
    // This holds the source message once it has been sent and read back. Later rows reuse it
    // instead of sending again.
    std::optional<MailMessageItem> m_source;
};

void TstComposeDelivery::initTestCase()
{
    AppText::use(QStringLiteral("en"));
    // Every test sends to and reads from this provider, so a failed start stops the whole run
    // here.
    QVERIFY2(m_provider.start(4), qPrintable(m_provider.errorString()));
    m_smtp = SmtpMailService(m_provider.caFile(), m_temp.path());
}

StoredAccount TstComposeDelivery::account(Who who) const
{
    // Every value is handled. Main falls out of the switch to the final return.
    switch (who) {
    case Who::second:
        return demoAccount(m_provider, m_provider.secondEmail(), m_provider.secondPassword());
    case Who::legacy:
        return demoAccount(m_provider, m_provider.legacyEmail(), m_provider.legacyPassword());
    case Who::main:
        break;
    }
    return demoAccount(m_provider, m_provider.email(), m_provider.password());
}

// Addresses come back in the order given, because To and Cc are compared as ordered lists.
QStringList TstComposeDelivery::addresses(const QList<Who> &who) const
{
    QStringList out;
    for (const Who w : who)
        out << account(w).email;
    return out;
}

QList<DeliveredMessage> TstComposeDelivery::find(Who who, const QString &folder, const QString &marker) const
{
    return DeliveredMail::find(account(who), m_provider.caFile(), folder, marker);
}

QString TstComposeDelivery::folderOf(Who who, MailboxFlag flag) const
{
    return DeliveredMail::folderWith(account(who), m_provider.caFile(), flag);
}

void TstComposeDelivery::sendAndReadBack_data()
{
    QTest::addColumn<ComposeMode>("mode");
    QTest::addColumn<QList<Who>>("typedBcc");
    QTest::addColumn<QList<OutgoingAttachment>>("attachments");

    // This builds 200 KiB of varied bytes, starting at a zero byte, so the attachment's encoding
    // is checked byte for byte.
    QByteArray binary(200 * 1024, '\0');
    for (qsizetype i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>((i * 7919) % 251);
    const QList<OutgoingAttachment> files = {
        {QStringLiteral("raporti.pdf"), binary},
        {QStringLiteral("shënime.txt"), QByteArray("rreshti i parë\n.\n")}};
    // The new message gets a Bcc copy to legacy. The reply to all needs no Bcc, because legacy is
    // already among the recipients it derives. The forward carries the Bcc together with the two
    // files.
    QTest::newRow("new message") << ComposeMode::newMessage << QList<Who>{Who::legacy}
                                 << QList<OutgoingAttachment>();
    QTest::newRow("reply all") << ComposeMode::replyAll << QList<Who>() << QList<OutgoingAttachment>();
    QTest::newRow("forward with attachments and inline pictures")
        << ComposeMode::forward << QList<Who>{Who::legacy} << files;
}

MailMessageItem TstComposeDelivery::source()
{
    // The source message is cached only on success, so a failed send is tried again by the next
    // row.
    if (m_source)
        return *m_source;
    // What the user answers: from the second account to the main one, a copy to the legacy one, with a
    // picture of its own and a style sheet that must stay inside the quote.
    const QString marker = QStringLiteral("source%1").arg(QDateTime::currentMSecsSinceEpoch());
    // The picture has eight zero bytes appended, so its bytes differ from the signature's picture
    // and the read-back check can tell the two apart.
    const QString html = QStringLiteral("<html><head><style>p { color: #c00000; }</style></head><body>"
                                        "<p>Can we move it to Friday?</p><p>") +
                         dataImage(kPng + QByteArray(8, '\0')) + QStringLiteral("</p><p>") + marker +
                         QStringLiteral("</p></body></html>");
    const SmtpSendResult sent =
        TestTask::run(m_smtp.send(account(Who::second), {account(Who::main).email},
                                  {account(Who::legacy).email}, {}, QStringLiteral("Plan for Friday"), html,
                                  QStringLiteral("Can we move it to Friday?\n") + marker, {}),
                      120000);
    // On failure an empty item comes back, and the caller's subject comparison fails.
    if (!sent.sent)
        return MailMessageItem();
    const QList<DeliveredMessage> found = find(Who::main, QStringLiteral("INBOX"), marker);
    if (found.size() != 1)
        return MailMessageItem();
    // The message is built from the bytes as delivered, the same form the compose screen starts
    // from.
    m_source = MailItemBuilder::fromRaw(found.first().raw);
    return *m_source;
}

void TstComposeDelivery::sendAndReadBack()
{
    QFETCH(ComposeMode, mode);
    QFETCH(QList<Who>, typedBcc);
    QFETCH(QList<OutgoingAttachment>, attachments);

    // The screen's path: initial fields, the typed text, the bodies with signature and quote.
    std::optional<MailMessageItem> original;
    if (mode != ComposeMode::newMessage) {
        original = source();
        QCOMPARE(original->subject(), QStringLiteral("Plan for Friday"));
    }
    // For a new message the second account's address is passed in. Replies and forwards pass an
    // empty string and take their fields from the original.
    const ComposeInitialFields fields = ComposeInitialFields::prepare(
        mode, original, {account(Who::main)},
        mode == ComposeMode::newMessage ? account(Who::second).email : QString(), std::nullopt);
    const QString marker = QStringLiteral("marker%1").arg(QDateTime::currentMSecsSinceEpoch());
    // A new message uses a typed subject. Replies and forwards keep the prepared one, "Re: " or
    // "Fwd: " before the original subject.
    const QString subject =
        mode == ComposeMode::newMessage ? QStringLiteral("Takimi i së premtes") : fields.subject;
    const QStringList to = ComposeAddresses::parse(fields.to);
    const QStringList cc = ComposeAddresses::parse(fields.cc);
    const QStringList bcc = addresses(typedBcc);
    const ComposeSignature signature{QStringLiteral("Eva Hoxha"),
                                     QStringLiteral("<p>Eva Hoxha</p>") + dataImage(kPng)};
    std::optional<ComposeQuote> quote;
    // The second field marks the quote as a forward.
    if (original)
        quote = ComposeQuote{*original, mode == ComposeMode::forward, false};
    const ComposedBodies bodies = ComposeBodies::compose(
        fields.body + QStringLiteral("Përshëndetje, të premten!\n") + marker, signature, true, quote);
    // The images are counted as data URIs in the composed HTML. After sending, exactly that many
    // inline parts must arrive: a reply carries the signature's picture and the original's, and a
    // new message carries only the signature's.
    const int images = static_cast<int>(bodies.html.count(QStringLiteral("src=\"data:image/")));

    switch (mode) {
    case ComposeMode::replyAll:
        // To the sender, a copy to every other recipient, never to the user's own address.
        QCOMPARE(subject, QStringLiteral("Re: Plan for Friday"));
        QCOMPARE(to, addresses({Who::second}));
        QCOMPARE(cc, addresses({Who::legacy}));
        QCOMPARE(images, 2); // the signature's picture and the original's
        break;
    case ComposeMode::forward:
        QCOMPARE(subject, QStringLiteral("Fwd: Plan for Friday"));
        QVERIFY(to.isEmpty());
        QCOMPARE(images, 2);
        break;
    default:
        QCOMPARE(images, 1);
        break;
    }
    // A forward goes to whoever the user types.
    const QStringList sendTo = to.isEmpty() ? addresses({Who::second}) : to;

    const SmtpSendResult result = TestTask::run(
        m_smtp.send(account(Who::main), sendTo, cc, bcc, subject, bodies.html, bodies.plain, attachments),
        120000);
    QVERIFY(result.sent);
    QVERIFY2(result.savedToSent,
             qPrintable(result.sentCopyError ? result.sentCopyError->describe() : QString()));
    // The service's working folder under the temporary directory is left empty after a send.
    QVERIFY(QDir(QDir(m_temp.path()).filePath(QStringLiteral("vontari_mail_send"))).isEmpty());

    // Each Copy is one place the message must land: an inbox copy for each recipient, plus the
    // sender's Sent copy.
    struct Copy {
        QString email;
        Who who;
        QString folder;
        bool sentCopy;
    };
    QList<Copy> copies;
    // An account gets an inbox copy when it appears in To, Cc or Bcc. For the reply to all this
    // gives the second account (To) and legacy (Cc), plus Sent: three copies in all. The main
    // account is never a recipient.
    for (const Who who : {Who::main, Who::second, Who::legacy}) {
        if ((sendTo + cc + bcc).contains(account(who).email))
            copies << Copy{account(who).email, who, QStringLiteral("INBOX"), false};
    }
    // The Sent folder is found by its special-use flag, not by its name.
    copies << Copy{account(Who::main).email, Who::main, folderOf(Who::main, MailboxFlag::sent), true};

    for (const Copy &copy : copies) {
        const QString where = copy.email + QLatin1Char('/') + copy.folder;
        // The marker is a millisecond timestamp, so exactly one message in each folder should hold
        // it.
        const QList<DeliveredMessage> found = find(copy.who, copy.folder, marker);
        QVERIFY2(found.size() == 1, qPrintable(where + QStringLiteral(": ") + QString::number(found.size())));
        const DeliveredMessage &message = found.first();
        QCOMPARE(message.parsed.subject, subject);
        QCOMPARE(message.count("Subject"), 1);
        QCOMPARE(message.parsed.from.size(), 1);
        QCOMPARE(message.parsed.from.first().email, account(Who::main).email);
        QStringList toRead;
        for (const MailAddress &address : message.parsed.to)
            toRead << address.email;
        QCOMPARE(toRead, sendTo);
        QStringList ccRead;
        for (const MailAddress &address : message.parsed.cc)
            ccRead << address.email;
        QCOMPARE(ccRead, cc);
        // Bcc recipients are invisible to everyone; only the sender's own copy names them.
        QStringList bccRead;
        for (const MailAddress &address : message.parsed.bcc)
            bccRead << address.email;
        // The delivered copies carry no Bcc header at all. The sender's Sent copy lists the Bcc
        // recipients in the order they were typed.
        QCOMPARE(bccRead, copy.sentCopy ? bcc : QStringList());
        if (copy.sentCopy)
            QVERIFY(message.flags.contains(QStringLiteral("\\Seen")));

        // Line ends are normalised to LF before the comparison, and the plain body is expected
        // trimmed.
        QString plain = message.parsed.firstText(QStringLiteral("text/plain")).value_or(QString());
        QCOMPARE(plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")), bodies.plain.trimmed());
        const QString sentHtml = message.parsed.firstText(QStringLiteral("text/html")).value_or(QString());
        QVERIFY(sentHtml.contains(marker));
        // Pictures travel as related parts named by Content-ID, never as data URIs.
        QVERIFY2(!sentHtml.contains(QStringLiteral("data:image")), qPrintable(where));
        const QList<MimePart> pictures = message.partsOfType(QStringLiteral("image/"));
        QCOMPARE(pictures.size(), images);
        QSet<QByteArray> pictureBytes;
        for (int i = 0; i < pictures.size(); ++i) {
            const MimePart &picture = pictures.at(i);
            QCOMPARE(picture.disposition, QStringLiteral("inline"));
            // Inline pictures are named image1.png, image2.png and so on, in the order they
            // appear.
            QCOMPARE(picture.fileName, QStringLiteral("image%1.png").arg(i + 1));
            pictureBytes << picture.data;
            QString contentId = picture.contentId;
            // The angle brackets around the Content-ID are removed before searching the HTML for
            // the matching "cid:" reference.
            contentId.remove(QRegularExpression(QStringLiteral("^<|>$")));
            QVERIFY2(sentHtml.contains(QStringLiteral("cid:") + contentId), qPrintable(contentId));
        }
        // The signature's picture is present whenever any picture is. On a reply or forward, the
        // original's padded picture is present as well.
        QVERIFY(images == 0 || pictureBytes.contains(kPng));
        if (original)
            QVERIFY(pictureBytes.contains(kPng + QByteArray(8, '\0')));
        const QList<MimePart> files = message.attachments();
        QCOMPARE(files.size(), attachments.size());
        for (int i = 0; i < files.size(); ++i) {
            // An attachment keeps its name after a "_<index>-" mark; for example, the second
            // file's name ends in "_1-shënime.txt".
            const QString suffix = QStringLiteral("_%1-").arg(i) + attachments.at(i).name;
            QVERIFY2(files.at(i).fileName.endsWith(suffix), qPrintable(files.at(i).fileName));
            QCOMPARE(files.at(i).data, attachments.at(i).bytes);
        }
    }
}

void TstComposeDelivery::deliveryOptions_data()
{
    QTest::addColumn<DeliveryOptions::Priority>("priority");
    QTest::addColumn<bool>("readReceipt");
    QTest::addColumn<bool>("deliveryReceipt");
    QTest::addColumn<QString>("xPriority");
    QTest::addColumn<QString>("importance");

    // With normal priority no X-Priority or Importance header is written, so both lookups return
    // empty.
    QTest::newRow("normal") << DeliveryOptions::Priority::normal << false << false << QString() << QString();
    QTest::newRow("high with read receipt") << DeliveryOptions::Priority::high << true << false
                                            << QStringLiteral("1 (Highest)") << QStringLiteral("high");
    QTest::newRow("low with both receipts") << DeliveryOptions::Priority::low << true << true
                                            << QStringLiteral("5 (Lowest)") << QStringLiteral("low");
}

void TstComposeDelivery::deliveryOptions()
{
    QFETCH(DeliveryOptions::Priority, priority);
    QFETCH(bool, readReceipt);
    QFETCH(bool, deliveryReceipt);
    QFETCH(QString, xPriority);
    QFETCH(QString, importance);

    DeliveryOptions options;
    options.priority = priority;
    options.readReceipt = readReceipt;
    options.deliveryReceipt = deliveryReceipt;
    const QString marker = QStringLiteral("options%1").arg(QDateTime::currentMSecsSinceEpoch());
    // The HTML body is left empty, and the marker is the only plain text.
    const SmtpSendResult result =
        TestTask::run(m_smtp.send(account(Who::main), {account(Who::second).email}, {}, {},
                                  QStringLiteral("Options"), QString(), marker, {}, options),
                      120000);
    QVERIFY(result.savedToSent);
    // The demo's submission server offers no DSN: the message goes without the request.
    QVERIFY(!result.deliveryReceiptRequested);

    const QString sent = folderOf(Who::main, MailboxFlag::sent);
    // Both the recipient's copy and the sender's Sent copy must carry the same option headers.
    for (const auto &[who, folder] :
         {std::pair{Who::second, QStringLiteral("INBOX")}, std::pair{Who::main, sent}}) {
        const QList<DeliveredMessage> found = find(who, folder, marker);
        QCOMPARE(found.size(), 1);
        const DeliveredMessage &message = found.first();
        QCOMPARE(message.header("X-Priority"), xPriority);
        QCOMPARE(message.header("Importance"), importance);
        // When a priority is set, X-Priority appears exactly once; with normal priority it does
        // not appear.
        QCOMPARE(message.count("X-Priority"), xPriority.isEmpty() ? 0 : 1);
        const QString notifyTo = message.header("Disposition-Notification-To");
        // Disposition-Notification-To names the sender only when a read receipt is asked for.
        QCOMPARE(notifyTo.contains(account(Who::main).email), readReceipt);
    }
}

void TstComposeDelivery::headerInjection_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("draft");

    // Each subject tries to break out of the Subject header. The expected text replaces each CR,
    // LF, NUL or U+2028 with one space: CRLF becomes two spaces, and the blank line (CRLF CRLF)
    // becomes four.
    const QString bcc = QStringLiteral("Offer\r\nBcc: spy@example.org");
    const QString header = QStringLiteral("Offer\nX-Injected: yes");
    const QString body = QStringLiteral("Offer\r\n\r\n<b>a body of its own</b>");
    const QString albanian = QStringLiteral("Ofertë për ju\r\nX-Injected: po");
    // Every case runs twice, once as a sent message and once as a saved draft, with a prefix on
    // the row name.
    for (const bool draft : {false, true}) {
        const char *kind = draft ? "draft: " : "sent: ";
        QTest::addRow("%sCRLF and a Bcc header", kind)
            << bcc << QStringLiteral("Offer  Bcc: spy@example.org") << draft;
        QTest::addRow("%sbare LF", kind) << header << QStringLiteral("Offer X-Injected: yes") << draft;
        QTest::addRow("%sbare CR", kind)
            << QStringLiteral("Offer\rX-Injected: yes") << QStringLiteral("Offer X-Injected: yes") << draft;
        QTest::addRow("%sNUL", kind) << QStringLiteral("Offer") + QChar(0) + QStringLiteral("X-Injected: yes")
                                     << QStringLiteral("Offer X-Injected: yes") << draft;
        QTest::addRow("%sa blank line, then a body", kind)
            << body << QStringLiteral("Offer    <b>a body of its own</b>") << draft;
        QTest::addRow("%snon-ASCII and CRLF", kind)
            << albanian << QStringLiteral("Ofertë për ju  X-Injected: po") << draft;
        QTest::addRow("%sUnicode line separator", kind)
            << QStringLiteral("Offer") + QChar(0x2028) + QStringLiteral("X-Injected: yes")
            << QStringLiteral("Offer X-Injected: yes") << draft;
    }
}

void TstComposeDelivery::headerInjection()
{
    QFETCH(QString, subject);
    QFETCH(QString, expected);
    QFETCH(bool, draft);

    const QString marker = QStringLiteral("inject%1").arg(QDateTime::currentMSecsSinceEpoch());
    QString folder;
    Who reader = Who::second;
    // A draft is read back from the main account's own drafts folder. A sent message is read from
    // the second account's inbox.
    if (draft) {
        const DraftSaveResult saved =
            TestTask::run(m_smtp.saveDraft(account(Who::main), {account(Who::second).email}, {}, {}, subject,
                                           QString(), marker, {}, std::nullopt),
                          120000);
        folder = saved.folder;
        reader = Who::main;
    } else {
        const SmtpSendResult result =
            TestTask::run(m_smtp.send(account(Who::main), {account(Who::second).email}, {}, {}, subject,
                                      QString(), marker, {}),
                          120000);
        QVERIFY(result.sent);
        folder = QStringLiteral("INBOX");
    }
    const QList<DeliveredMessage> found = find(reader, folder, marker);
    QCOMPARE(found.size(), 1);
    const DeliveredMessage &message = found.first();
    // The subject stays one header. No header from its text was created, whether injected or taken
    // over from the Bcc field.
    QCOMPARE(message.count("Subject"), 1);
    QCOMPARE(message.count("X-Injected"), 0);
    QCOMPARE(message.count("Bcc"), 0);
    // Both sides are simplified, so the number of spaces a line break became does not matter.
    QCOMPARE(message.header("Subject").simplified(), expected.simplified());
    // Every header line is plain ASCII: non-ASCII text travels as encoded words.
    for (const auto &[name, value] : message.headers) {
        for (const char c : name + value)
            QVERIFY2(static_cast<unsigned char>(c) < 0x80 && c != '\0', (name + ": " + value).constData());
    }
    QCOMPARE(message.parsed.firstText(QStringLiteral("text/plain")).value_or(QString()), marker);
    if (draft) {
        // The draft is deleted by its UID so it does not pile up over runs.
        TestTask::run(m_smtp.deleteDraft(account(Who::main), folder, *message.parsed.uid), 60000);
    } else {
        // Nothing reached the address written into the subject.
        const QString outboxPath = m_provider.value(QStringLiteral("OUTBOX_DIR"));
        QVERIFY(!outboxPath.isEmpty());
        const QDir outbox(outboxPath);
        for (const QString &file : outbox.entryList(QDir::Files)) {
            QFile eml(outbox.filePath(file));
            QVERIFY(eml.open(QIODevice::ReadOnly));
            QVERIFY(!eml.readAll().contains(marker.toUtf8()));
        }
    }
}

void TstComposeDelivery::draftSavedReplacedDeleted()
{
    const QString marker = QStringLiteral("draft%1").arg(QDateTime::currentMSecsSinceEpoch());
    const QList<OutgoingAttachment> files = {{QStringLiteral("plan.txt"), QByteArray("first plan")}};
    DeliveryOptions options;
    options.priority = DeliveryOptions::Priority::high;
    options.readReceipt = true;
    const StoredAccount me = account(Who::main);
    const QStringList to = {account(Who::second).email};
    // No earlier draft exists, so nullopt is passed. The draft carries a Bcc, a picture, an
    // attachment, high priority and a read receipt.
    const DraftSaveResult first = TestTask::run(
        m_smtp.saveDraft(me, to, {}, {account(Who::legacy).email}, QStringLiteral("Plan"),
                         QStringLiteral("<p>v1</p><p>") + dataImage(kPng) + QStringLiteral("</p>"),
                         marker + QStringLiteral(" v1"), files, std::nullopt, options),
        120000);
    QVERIFY(first.uid);
    QCOMPARE(first.folder, folderOf(Who::main, MailboxFlag::drafts));
    QList<DeliveredMessage> found = find(Who::main, first.folder, marker);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().parsed.uid, first.uid);
    // A saved draft is stored with the \Draft flag.
    QVERIFY(found.first().flags.contains(QStringLiteral("\\Draft")));
    QCOMPARE(found.first().header("X-Priority"), QStringLiteral("1 (Highest)"));
    QVERIFY(found.first().header("Disposition-Notification-To").contains(me.email));
    // Unlike a delivered copy, a draft keeps its Bcc recipient.
    QCOMPARE(found.first().parsed.bcc.size(), 1);
    QCOMPARE(found.first().partsOfType(QStringLiteral("image/")).size(), 1);
    QCOMPARE(found.first().attachments().size(), 1);

    // Saved again in place of the first: one draft on the server, the new one.
    const QList<OutgoingAttachment> more = files + QList<OutgoingAttachment>{{QStringLiteral("b.txt"), "b"}};
    // Passing the first draft's UID replaces that draft: a new UID comes back, and only one
    // message with the marker is left in the folder.
    const DraftSaveResult second = TestTask::run(
        m_smtp.saveDraft(me, to, {}, {}, QStringLiteral("Plan, final"), QStringLiteral("<p>v2</p>"),
                         marker + QStringLiteral(" v2"), more, first.uid, options),
        120000);
    QCOMPARE(second.folder, first.folder);
    QVERIFY(second.uid && *second.uid != *first.uid);
    found = find(Who::main, first.folder, marker);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().parsed.uid, second.uid);
    QCOMPARE(found.first().parsed.subject, QStringLiteral("Plan, final"));
    QCOMPARE(found.first().attachments().size(), 2);

    // Deleted: none left.
    TestTask::run(m_smtp.deleteDraft(me, second.folder, *second.uid), 60000);
    // After the delete, a marker search finds nothing.
    QVERIFY(find(Who::main, first.folder, marker).isEmpty());
}

void TstComposeDelivery::replyChainThreads()
{
    // The second account writes, the main one answers, the second answers that answer.
    const QString marker = QStringLiteral("thread%1").arg(QDateTime::currentMSecsSinceEpoch());
    const QString start = marker + QStringLiteral(" start");
    QVERIFY(TestTask::run(m_smtp.send(account(Who::second), {account(Who::main).email}, {}, {},
                                      QStringLiteral("Budget"), QString(), start, {}),
                          120000)
                .sent);
    QList<DeliveredMessage> found = find(Who::main, QStringLiteral("INBOX"), start);
    QCOMPARE(found.size(), 1);
    // The first message starts a thread: it has a Message-ID and no References.
    const MimeMessage first = found.first().parsed;
    QVERIFY(!first.messageId.isEmpty());
    QVERIFY(first.references.isEmpty());

    const QString answer = marker + QStringLiteral(" answer");
    QVERIFY(TestTask::run(m_smtp.send(account(Who::main), {account(Who::second).email}, {}, {},
                                      QStringLiteral("Re: Budget"), QString(), answer, {}, {},
                                      MessageThreading::replyTo(first)),
                          120000)
                .sent);
    found = find(Who::second, QStringLiteral("INBOX"), answer);
    QCOMPARE(found.size(), 1);
    const MimeMessage second = found.first().parsed;
    // In-Reply-To carries the parent's ID in angle brackets. The parsed References list holds the
    // bare IDs.
    QCOMPARE(second.inReplyTo, QLatin1Char('<') + first.messageId + QLatin1Char('>'));
    QCOMPARE(second.references, QStringList{first.messageId});
    found = find(Who::main, folderOf(Who::main, MailboxFlag::sent), answer);
    QCOMPARE(found.size(), 1);
    // The sender's Sent copy carries the same threading as the delivered one.
    QCOMPARE(found.first().parsed.references, QStringList{first.messageId});

    // The answer to the answer, sent and kept as a draft: both carry the whole chain.
    const MessageThreading threading = MessageThreading::replyTo(second);
    const QString last = marker + QStringLiteral(" last");
    QVERIFY(TestTask::run(m_smtp.send(account(Who::second), {account(Who::main).email}, {}, {},
                                      QStringLiteral("Re: Budget"), QString(), last, {}, {}, threading),
                          120000)
                .sent);
    const QString draft = marker + QStringLiteral(" draft");
    const DraftSaveResult saved = TestTask::run(
        m_smtp.saveDraft(account(Who::second), {account(Who::main).email}, {}, {},
                         QStringLiteral("Re: Budget"), QString(), draft, {}, std::nullopt, {}, threading),
        120000);
    // Both the delivered message and the saved draft must have exactly one In-Reply-To header and
    // one References header.
    for (const auto &[who, folder, text] : {std::tuple{Who::main, QStringLiteral("INBOX"), last},
                                            std::tuple{Who::second, saved.folder, draft}}) {
        found = find(who, folder, text);
        QCOMPARE(found.size(), 1);
        const DeliveredMessage &message = found.first();
        QCOMPARE(message.count("In-Reply-To"), 1);
        QCOMPARE(message.count("References"), 1);
        QCOMPARE(message.parsed.inReplyTo, QLatin1Char('<') + second.messageId + QLatin1Char('>'));
        QCOMPARE(message.parsed.references, (QStringList{first.messageId, second.messageId}));
    }
    // The draft is removed so later runs start without it.
    TestTask::run(m_smtp.deleteDraft(account(Who::second), saved.folder, *saved.uid), 60000);
}

QTEST_GUILESS_MAIN(TstComposeDelivery)
#include "tst_compose_delivery.moc"
