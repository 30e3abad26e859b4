// SmtpMailService against the demo provider: a sent message with an attachment arrives and is filed in
// Sent, staged files are removed, a blank subject gets its placeholder, and drafts replace each other.
#include "mail/protocol/services/imap_mail_service.h"
#include "mail/protocol/services/smtp_mail_service.h"
#include "service_accounts.h"
#include "support/run_task.h"

#include "foundation/localization.h"
#include "mailbox/mail_error_text.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

class TstSmtpService : public QObject {
    Q_OBJECT

private slots:
    // Runs once before every test; all later tests share the provider, both services, the account
    // and the mailbox loaded here.
    void initTestCase();
    void sendWithAttachment_data();
    void sendWithAttachment();
    void blankSubjectGetsPlaceholder();
    void draftSavedTwiceLeavesOne();
    void wrongPasswordFailsTheSend();

private:
    // Searches one folder over IMAP for text, so the same helper checks the inbox, Sent and
    // Drafts.
    QList<MailSearchHit> find(const MailFolderItem &folder, const QString &text);

    DemoProviderFixture m_provider;
    // Root handed to SmtpMailService for staging; tests check that its vontari_mail_send subfolder
    // holds nothing after a send.
    QTemporaryDir m_temp;
    ImapMailService m_imap;
    SmtpMailService m_smtp;
    StoredAccount m_account;
    // Inbox and folder list from the first load, reused by every test to pick the folder to
    // search.
    MailboxLoadResult m_first;
};

void TstSmtpService::initTestCase()
{
    AppText::use(QStringLiteral("en"));
    // Start failure aborts the whole run and shows the provider's own error text.
    QVERIFY2(m_provider.start(12), qPrintable(m_provider.errorString()));
    m_imap = ImapMailService(m_provider.caFile());
    // Both services trust the provider's CA file; only SMTP also gets the temporary staging root.
    m_smtp = SmtpMailService(m_provider.caFile(), m_temp.path());
    m_account = ServiceAccounts::main(m_provider);
    m_first = TestTask::run(m_imap.loadInitialMailbox(m_account), 60000);
}

QList<MailSearchHit> TstSmtpService::find(const MailFolderItem &folder, const QString &text)
{
    return TestTask::run(m_imap.searchMail(m_account, {folder}, text), 60000);
}

void TstSmtpService::sendWithAttachment_data()
{
    // Each row sends over one transport: false uses implicit TLS, true uses STARTTLS.
    QTest::addColumn<bool>("startTls");
    QTest::newRow("implicit TLS") << false;
    QTest::newRow("STARTTLS") << true;
}

void TstSmtpService::sendWithAttachment()
{
    QFETCH(bool, startTls);
    // The number differs per row (1 for implicit TLS, 2 for STARTTLS), so each row searches for
    // its own message.
    const QString subject = QStringLiteral("Raport për javën %1").arg(startTls ? 2 : 1);
    const QString html =
        QStringLiteral("<p>Përshëndetje <img src=\"data:image/png;base64,iVBORw0KGgo=\"></p>");
    const QList<OutgoingAttachment> attachments = {
        {QStringLiteral("re/po:rt?.txt"), QByteArray("line one\n")}};
    // Builds the account with the row's transport flag instead of reusing m_account; the message
    // goes to the provider's own address with two empty lists after it.
    const SmtpSendResult result =
        TestTask::run(m_smtp.send(ServiceAccounts::main(m_provider, startTls), {m_provider.email()}, {}, {},
                                  subject, html, QStringLiteral("Përshëndetje"), attachments),
                      90000);
    QVERIFY(result.sent);
    // On failure the message shows the Sent-copy error when one is set.
    QVERIFY2(result.savedToSent,
             qPrintable(result.sentCopyError ? result.sentCopyError->describe() : QString()));
    // Staged attachment files must be gone once the send returns.
    QVERIFY(QDir(QDir(m_temp.path()).filePath(QStringLiteral("vontari_mail_send"))).isEmpty());

    QList<MailSearchHit> hits;
    // Delivery is not immediate, so the search is retried for up to 20 s; the assignment inside
    // the condition keeps the last non-empty hit list.
    QTRY_VERIFY_WITH_TIMEOUT(!(hits = find(m_first.inbox, subject)).isEmpty(), 20000);
    const MailMessageItem whole =
        TestTask::run(m_imap.fetchFullMessage(m_account, m_first.inbox, hits.first().message), 60000);
    QCOMPARE(whole.subject(), subject);
    QCOMPARE(whole.attachments().size(), 1);
    // The received name must end with _0-re_po_rt_.txt: each of the slash, colon and question mark
    // in re/po:rt?.txt comes back as an underscore, behind a _0- prefix.
    QVERIFY2(whole.attachments().first().fileName.endsWith(QStringLiteral("_0-re_po_rt_.txt")),
             qPrintable(whole.attachments().first().fileName));
    QCOMPARE(whole.attachments().first().data.value_or(QByteArray()), QByteArray("line one\n"));
    // The data-URL image counts as one inline resource, yet the fetched HTML must still carry a
    // data:image/png URL.
    QCOMPARE(whole.inlineResources().size(), 1);
    QVERIFY(whole.bodyHtml().value_or(QString()).contains(QStringLiteral("data:image/png;base64,")));

    MailFolderItem sent;
    // The last folder flagged as Sent wins; with none, the search below runs on a
    // default-constructed folder.
    for (const MailFolderItem &f : m_first.folders) {
        if (f.isSent())
            sent = f;
    }
    QVERIFY(!find(sent, subject).isEmpty());
}

void TstSmtpService::blankSubjectGetsPlaceholder()
{
    // The marker goes into both the HTML and the plain body, so the search finds the message
    // although its subject is blank.
    const QString marker = QStringLiteral("placeholder-marker-7731");
    const SmtpSendResult result =
        TestTask::run(m_smtp.send(m_account, {m_provider.email()}, {}, {}, QStringLiteral("   "),
                                  QStringLiteral("<p>") + marker + QStringLiteral("</p>"), marker, {}),
                      90000);
    QVERIFY(result.savedToSent);
    QList<MailSearchHit> hits;
    QTRY_VERIFY_WITH_TIMEOUT(!(hits = find(m_first.inbox, marker)).isEmpty(), 20000);
    // A whitespace-only subject counts as blank on send and is replaced by this placeholder.
    QCOMPARE(hits.first().message.subject(), QStringLiteral("(Pa subjekt)"));
    // A draft keeps its blank subject.
    const QByteArray draft =
        m_smtp.buildDraftMessage(m_account, {}, {}, {}, QStringLiteral("   "), QString(), QString(), {});
    // Checks the raw bytes of the built draft, with no server round trip.
    QVERIFY(!draft.contains("Pa subjekt"));
}

void TstSmtpService::draftSavedTwiceLeavesOne()
{
    const QString subject = QStringLiteral("Draft replacement 5521");
    const QList<OutgoingAttachment> attachments = {{QStringLiteral("notes.txt"), QByteArray("draft bytes")}};
    // The first save passes no earlier UID, so nothing is replaced.
    const DraftSaveResult first = TestTask::run(
        m_smtp.saveDraft(m_account, {m_provider.secondEmail()}, {}, {}, subject, QStringLiteral("<p>v1</p>"),
                         QStringLiteral("v1"), attachments, std::nullopt),
        60000);
    QVERIFY(first.uid);
    // Passing the first UID asks the second save to replace that draft.
    const DraftSaveResult second = TestTask::run(
        m_smtp.saveDraft(m_account, {m_provider.secondEmail()}, {}, {}, subject, QStringLiteral("<p>v2</p>"),
                         QStringLiteral("v2"), attachments, first.uid),
        60000);
    QCOMPARE(second.folder, first.folder);
    // The replacement lands in the same folder under a new UID.
    QVERIFY(second.uid && *second.uid != *first.uid);

    MailFolderItem drafts;
    for (const MailFolderItem &f : m_first.folders) {
        if (f.path() == first.folder)
            drafts = f;
    }
    const auto hits = find(drafts, subject);
    // Only the second version may remain, so the first was removed rather than kept beside it.
    QCOMPARE(hits.size(), 1);
    QCOMPARE(hits.first().message.message().uid, second.uid);

    // Deleting by folder and UID must leave the search empty right away, with no retry.
    TestTask::run(m_smtp.deleteDraft(m_account, second.folder, *second.uid), 60000);
    QVERIFY(find(drafts, subject).isEmpty());
}

void TstSmtpService::wrongPasswordFailsTheSend()
{
    // A copy, so the shared account keeps its real password for other tests.
    StoredAccount account = m_account;
    account.mailPassword = QStringLiteral("wrong");
    try {
        // The attachment makes the send stage a file before it fails, which the last check relies
        // on.
        TestTask::run(m_smtp.send(account, {m_provider.email()}, {}, {}, QStringLiteral("x"), QString(),
                                  QStringLiteral("x"), {{QStringLiteral("a.txt"), QByteArray("a")}}),
                      60000);
        // Reached only if the send returns instead of throwing.
        QFAIL("sent with a wrong password");
    } catch (const SmtpMailException &e) {
        // The user-facing text for the error must carry the send-failure prefix; the full text is
        // shown on failure.
        QVERIFY2(MailErrorText::of(e.error()).startsWith(QStringLiteral("Sending failed: ")),
                 qPrintable(MailErrorText::of(e.error())));
    }
    // Staged files are removed on failure too.
    QVERIFY(QDir(QDir(m_temp.path()).filePath(QStringLiteral("vontari_mail_send"))).isEmpty());
}

QTEST_GUILESS_MAIN(TstSmtpService)
#include "tst_smtp_service.moc"
