// The IMAP service against scripted servers doing what real ones will not: no STARTTLS, a step that
// never answers, a connection dropped in the middle of a fetch, a trusted certificate for another host.
// Each ends in the service's text, no password is sent in clear or to the wrong host, and the connection
// is closed.
#include "mail/protocol/services/imap_bulk_result.h"
#include "mail/protocol/services/imap_mail_service.h"
#include "support/run_task.h"
#include "support/scripted_imap_server.h"

#include "foundation/localization.h"
#include "mailbox/mail_error_text.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The greeting lists no STARTTLS capability. Each scripted server in these tests starts with it.
const QByteArray kGreeting = "* OK [CAPABILITY IMAP4rev1 AUTH=PLAIN] fake ready\r\n";
// Every standard role is listed, so nothing is probed.
const QByteArray kList = "* LIST (\\HasNoChildren) \"/\" INBOX\r\n"
                         "* LIST (\\Sent) \"/\" Sent\r\n* LIST (\\Drafts) \"/\" Drafts\r\n"
                         "* LIST (\\Trash) \"/\" Trash\r\n* LIST (\\Junk) \"/\" Junk\r\n"
                         "* LIST (\\Archive) \"/\" Archive\r\n";

// An IMAP-only account on the loopback address with fixed credentials. Each test picks the
// security text ("starttls", "plain", "none" or "ssl").
StoredAccount account(quint16 port, const QString &security)
{
    StoredAccount a;
    a.email = QStringLiteral("eva@vontari.test");
    a.mailPassword = QStringLiteral("secret-pass");
    a.imapHost = QStringLiteral("127.0.0.1");
    a.imapPort = port;
    a.imapSecurity = security;
    return a;
}

// A test CA and a server certificate it signed for one DNS name, made with openssl in a temporary folder.
struct TestCertificates {
    // Holds every generated file and is removed with the struct, so `caFile` is only valid while
    // the struct lives.
    QTemporaryDir dir;
    QString caFile;
    // TLS settings for the scripted server; left default-constructed when any step fails.
    QSslConfiguration server;
    // Empty means all steps succeeded; otherwise it holds the first failure.
    QString error;

    // The steps run in order: write the extension file, make a self-signed CA, make a server key
    // and request, then sign the request with the CA. Signing needs the CA key and certificate
    // from the earlier step.
    explicit TestCertificates(const QString &serverName)
    {
        caFile = dir.filePath(QStringLiteral("ca.pem"));
        const QString caKey = dir.filePath(QStringLiteral("ca.key"));
        const QString key = dir.filePath(QStringLiteral("server.key"));
        const QString request = dir.filePath(QStringLiteral("server.csr"));
        const QString cert = dir.filePath(QStringLiteral("server.pem"));
        const QString extensions = dir.filePath(QStringLiteral("server.ext"));
        QFile ext(extensions);
        if (!ext.open(QIODevice::WriteOnly)) {
            error = QStringLiteral("cannot write ") + extensions;
            return;
        }
        // The subjectAltName DNS entry is what a client's host name check compares against the
        // name it connected to.
        ext.write("basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nsubjectAltName=DNS:" +
                  serverName.toUtf8() + "\n");
        ext.close();
        // Creates a new P-256 key with no passphrase (-nodes), so `QSslKey` can read it below
        // without one.
        const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                             QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        // `||` stops at the first failing openssl call, whose `error` text is already set by
        // `openssl()`.
        if (!openssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
                     QStringList{QStringLiteral("-keyout"), caKey, QStringLiteral("-out"), caFile,
                                 QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                                 QStringLiteral("/CN=Hostile Test CA"), QStringLiteral("-addext"),
                                 QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                 QStringLiteral("-addext"),
                                 QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")}) ||
            !openssl(QStringList{QStringLiteral("req")} + ec +
                     QStringList{QStringLiteral("-keyout"), key, QStringLiteral("-out"), request,
                                 QStringLiteral("-subj"), QStringLiteral("/CN=") + serverName}) ||
            !openssl(QStringList{QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                                 request, QStringLiteral("-CA"), caFile, QStringLiteral("-CAkey"), caKey,
                                 QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), cert,
                                 QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
                                 extensions}))
            return;
        QFile certFile(cert);
        QFile keyFile(key);
        if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("openssl wrote no certificate");
            return;
        }
        // Starts from the default configuration so only the certificate, key and verify mode
        // change. VerifyNone keeps the server from asking the client for a certificate.
        server = QSslConfiguration::defaultConfiguration();
        server.setLocalCertificate(QSslCertificate(&certFile, QSsl::Pem));
        server.setPrivateKey(QSslKey(&keyFile, QSsl::Ec, QSsl::Pem));
        server.setPeerVerifyMode(QSslSocket::VerifyNone);
    }

    // Runs the openssl binary found on the PATH and waits up to 60 s. A timeout, a failed start or
    // a nonzero exit code records the arguments and openssl's stderr in `error` and returns false.
    bool openssl(const QStringList &arguments)
    {
        QProcess process;
        process.start(QStringLiteral("openssl"), arguments);
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            error = QStringLiteral("openssl ") + arguments.join(QLatin1Char(' ')) + QStringLiteral(": ") +
                    QString::fromLocal8Bit(process.readAllStandardError());
            return false;
        }
        return true;
    }
};

} // namespace

class TstImapHostileServers : public QObject {
    Q_OBJECT

private slots:
    // The tests compare exact English texts, so the language is fixed first.
    void initTestCase() { AppText::use(QStringLiteral("en")); }
    void startTlsNotOffered();
    void stepTimeOutNamesTheStep();
    void listTimeOutHasItsOwnText();
    void statusTimeOutDoesNotStopTheLoad();
    void connectionDroppedMidFetch_data();
    void connectionDroppedMidFetch();
    void certificateForAnotherHost_data();
    void certificateForAnotherHost();
    void refusedStoreLeavesTheMessagesUnchanged();

private:
    // Runs the load with a 30 s limit and returns the localized text of an `ImapMailException`, or
    // an empty string when the load finished. Other exceptions are not caught here.
    QString failureOf(QCoro::Task<MailboxLoadResult> task)
    {
        try {
            TestTask::run(std::move(task), 30000);
        } catch (const ImapMailException &e) {
            return MailErrorText::of(e.error());
        }
        return QString();
    }
};

void TstImapHostileServers::startTlsNotOffered()
{
    ScriptedImapServer server(kGreeting);
    // The CAPABILITY reply also lacks STARTTLS, so the upgrade cannot start.
    server.script("CAPABILITY", "* CAPABILITY IMAP4rev1 AUTH=PLAIN\r\n");
    ImapMailService service;
    const QString message =
        failureOf(service.loadInitialMailbox(account(server.port(), QStringLiteral("starttls"))));
    QCOMPARE(message, QStringLiteral("Could not connect to IMAP: The server does not offer STARTTLS."));
    // No password goes out in clear: LOGIN must not be among the recorded commands.
    QVERIFY(!server.commands().contains("LOGIN"));
    // QTRY_VERIFY polls while running the event loop, so the server can see the client's
    // disconnect.
    QTRY_VERIFY(!server.clientConnected());
}

void TstImapHostileServers::stepTimeOutNamesTheStep()
{
    ScriptedImapServer server(kGreeting);
    server.script("LIST", kList);
    server.script("STATUS", "* STATUS \"INBOX\" (UNSEEN 1)\r\n");
    server.script("SELECT", "HANG");
    ImapTimeouts timeouts;
    // SELECT never answers, so the 1 s limit of the load-inbox step runs out and names that step.
    timeouts.loadInbox = 1;
    ImapMailService service(QString(), timeouts);
    const QString message =
        failureOf(service.loadInitialMailbox(account(server.port(), QStringLiteral("plain"))));
    QCOMPARE(message, QStringLiteral("IMAP stopped at step \"load-inbox\" after 1 seconds."));
    QTRY_VERIFY(!server.clientConnected());

    // The second half checks the connect step, and that its text follows the current language.
    AppText::use(QStringLiteral("sq"));
    // Braces, because `silent(QByteArray())` would declare a function rather than an object.
    ScriptedImapServer silent{QByteArray()}; // never greets
    timeouts.connect = 1;
    ImapMailService impatient(QString(), timeouts);
    const QString albanian =
        failureOf(impatient.loadInitialMailbox(account(silent.port(), QStringLiteral("plain"))));
    // English is restored before the comparison, since a failing QCOMPARE returns from the test.
    AppText::use(QStringLiteral("en"));
    QCOMPARE(albanian, QStringLiteral("IMAP u ndal te hapi \"connect\" pas 1 sekondash."));
    QTRY_VERIFY(!silent.clientConnected());
}

void TstImapHostileServers::listTimeOutHasItsOwnText()
{
    ScriptedImapServer server(kGreeting);
    // LIST never answers; with a 1 s list limit the failure has its own text instead of the
    // generic step text.
    server.script("LIST", "HANG");
    ImapTimeouts timeouts;
    timeouts.listCommand = 1;
    ImapMailService service(QString(), timeouts);
    const QString message =
        failureOf(service.loadInitialMailbox(account(server.port(), QStringLiteral("none"))));
    QCOMPARE(message, QStringLiteral("The IMAP server did not respond while listing folders."));
    QTRY_VERIFY(!server.clientConnected());
}

void TstImapHostileServers::statusTimeOutDoesNotStopTheLoad()
{
    ScriptedImapServer server(kGreeting);
    server.script("LIST", kList);
    server.script("STATUS", "* STATUS Other (UNSEEN 0)\r\n");
    server.script("STATUS INBOX", "* STATUS INBOX (UNSEEN 2)\r\n");
    server.script("STATUS Drafts", "HANG");
    server.script("STATUS Trash", "* STATUS Trash (UNSEEN 4)\r\n");
    // An empty INBOX: 0 messages, with UIDNEXT 1 as the next UID.
    server.script("SELECT", "* 0 EXISTS\r\n* OK [UIDVALIDITY 7] ok\r\n* OK [UIDNEXT 1] ok\r\n");
    server.script("UID SEARCH", "* SEARCH\r\n");
    ImapTimeouts timeouts;
    // Each STATUS query may take at most 1 s.
    timeouts.status = 1;
    ImapMailService service(QString(), timeouts);
    const MailboxLoadResult result =
        TestTask::run(service.loadInitialMailbox(account(server.port(), QStringLiteral("plain"))), 30000);

    QMap<QString, int> unseen;
    for (const MailFolderItem &folder : result.folders)
        unseen.insert(folder.path(), folder.mailbox().messagesUnseen);
    // The folder after the silent one is still counted, on a fresh connection.
    QCOMPARE(unseen.value(QStringLiteral("Trash")), 4);
    QCOMPARE(unseen.value(QStringLiteral("Drafts")), 0);
    QCOMPARE(result.inbox.path(), QStringLiteral("INBOX"));
    // Two LOGIN commands show that a second connection was opened after the silent folder.
    QCOMPARE(server.commands().count("LOGIN"), 2);
    QTRY_VERIFY(!server.clientConnected());
}

// A server that refuses the flag change: every message of the set is reported as not changed, with the
// server's refusal, so that the list shows them as they were again.
void TstImapHostileServers::refusedStoreLeavesTheMessagesUnchanged()
{
    ScriptedImapServer server(kGreeting);
    // The INBOX holds three messages. The search below reports UIDs 1 and 3, which are the UIDs
    // the store acts on.
    server.script("SELECT", "* 3 EXISTS\r\n* OK [UIDVALIDITY 7] ok\r\n* OK [UIDNEXT 4] ok\r\n");
    server.script("UID SEARCH", "* SEARCH 1 3\r\n");
    server.script("UID STORE", "NO:[CANNOT] flags cannot be changed in this mailbox");
    ImapMailService service;
    Mailbox inbox;
    inbox.path = QStringLiteral("INBOX");
    inbox.name = QStringLiteral("INBOX");
    inbox.flags = MailboxFlag::inbox;
    // Asks to add \Flagged (true) to UIDs 1 and 3.
    const ImapBulkResult result =
        TestTask::run(service.storeFlags(account(server.port(), QStringLiteral("plain")),
                                         MailFolderItem(inbox), {1, 3}, QStringLiteral("\\Flagged"), true),
                      30000);
    QVERIFY(server.commands().contains("UID STORE"));
    QVERIFY(result.done.isEmpty());
    // Both UIDs are reported as failed, in the order they were given.
    QCOMPARE(result.failed, (QList<qint64>{1, 3}));
    QVERIFY(result.error);
    QTRY_VERIFY(!server.clientConnected());
}

// Each answer starts with "PARTIAL:", so the server sends the bytes after it and closes, with no
// tagged completion for FETCH.
void TstImapHostileServers::connectionDroppedMidFetch_data()
{
    QTest::addColumn<QByteArray>("fetchAnswer");
    // The literal announces 400 bytes, but far fewer follow before the close.
    QTest::newRow("dropped inside the message literal")
        << QByteArray("PARTIAL:* 3 FETCH (UID 3 FLAGS (\\Seen) RFC822.SIZE 400 BODY[] {400}\r\n"
                      "From: Eva <eva@vontari.test>\r\nSubject: half a mess");
    QTest::newRow("dropped between two messages")
        << QByteArray("PARTIAL:* 3 FETCH (UID 3 FLAGS (\\Seen) RFC822.SIZE 24 BODY[] {24}\r\n"
                      "Subject: one\r\n\r\nbody\r\n)\r\n");
    // An untagged BYE, then the close.
    QTest::newRow("BYE in the middle of the fetch") << QByteArray("PARTIAL:* BYE shutting down\r\n");
}

void TstImapHostileServers::connectionDroppedMidFetch()
{
    QFETCH(QByteArray, fetchAnswer);
    ScriptedImapServer server(kGreeting);
    server.script("SELECT", "* 3 EXISTS\r\n* OK [UIDVALIDITY 7] ok\r\n* OK [UIDNEXT 4] ok\r\n");
    server.script("FETCH", fetchAnswer);
    // A long response time-out: the service must see the closed stream, not wait for its own limit.
    ImapTimeouts timeouts;
    timeouts.response = 120;
    ImapMailService service(QString(), timeouts);
    Mailbox inbox;
    inbox.path = QStringLiteral("INBOX");
    inbox.name = QStringLiteral("INBOX");
    inbox.flags = MailboxFlag::inbox;
    const MailFolderItem folder(inbox);
    QString message;
    try {
        // Page 1 of the INBOX.
        TestTask::run(service.loadFolderPage(account(server.port(), QStringLiteral("plain")), folder, 1),
                      30000);
        QFAIL("a page came back from a dropped connection");
    } catch (const ImapMailException &e) {
        message = MailErrorText::of(e.error());
    }
    QVERIFY(server.commands().contains("FETCH"));
    // The text must name the folder and the command that was cut off.
    QVERIFY2(message.startsWith(QStringLiteral("Nuk u ngarkua ") + folder.name() + QStringLiteral(": ")),
             qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("FETCH")), qPrintable(message));
    QVERIFY(!server.clientConnected());
}

void TstImapHostileServers::certificateForAnotherHost_data()
{
    QTest::addColumn<QString>("certificateName");
    QTest::addColumn<bool>("trusted");
    // The certificate names mail.other.test, while the account connects to localhost.
    QTest::newRow("certificate for another host") << QStringLiteral("mail.other.test") << false;
    // The same set-up with the right name logs in: the refusal above is the host name check.
    QTest::newRow("certificate for this host") << QStringLiteral("localhost") << true;
}

void TstImapHostileServers::certificateForAnotherHost()
{
    QFETCH(QString, certificateName);
    QFETCH(bool, trusted);
    // If openssl is missing or fails, the row stops here with openssl's output.
    TestCertificates certificates(certificateName);
    QVERIFY2(certificates.error.isEmpty(), qPrintable(certificates.error));
    ScriptedImapServer server(kGreeting, certificates.server);
    server.script("LIST", kList);
    StoredAccount tls = account(server.port(), QStringLiteral("ssl"));
    // Implicit TLS to the server's port under the name localhost, so the host name check compares
    // "localhost" with the certificate's DNS entry.
    tls.imapHost = QStringLiteral("localhost");
    // The service trusts the test CA, so both rows differ only in the certificate's name.
    ImapMailService service(certificates.caFile);
    QString message;
    try {
        TestTask::run(service.loadInitialMailbox(tls), 30000);
    } catch (const ImapMailException &e) {
        message = MailErrorText::of(e.error());
    }
    // The TCP connection was made, so a refusal can only come from the TLS checks.
    QVERIFY(server.sawConnection());
    if (trusted) {
        QVERIFY2(message.isEmpty(), qPrintable(message));
        QVERIFY(server.commands().contains("LOGIN"));
    } else {
        QVERIFY2(message.startsWith(
                     QStringLiteral("Could not connect to IMAP: The server certificate is not trusted (")),
                 qPrintable(message));
        // On failure, the recorded commands are printed.
        QVERIFY2(!server.commands().contains("LOGIN"), server.commands().join(' ').constData());
    }
    QTRY_VERIFY(!server.clientConnected());
}

QTEST_GUILESS_MAIN(TstImapHostileServers)
#include "tst_imap_hostile_servers.moc"
