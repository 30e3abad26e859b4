// The IMAP service against scripted servers doing what real ones will not: no STARTTLS, a step that
// never answers. Each ends in the service's text, no
// password is sent in clear, and the connection is closed.
#include "scripted_imap_server.h"
#include "services/imap_mail_service.h"
#include "support/run_task.h"

#include "core/localization.h"

#include <QTest>

namespace {

const QByteArray kGreeting = "* OK [CAPABILITY IMAP4rev1 AUTH=PLAIN] fake ready\r\n";
// Every standard role is listed, so nothing is probed.
const QByteArray kList = "* LIST (\\HasNoChildren) \"/\" INBOX\r\n"
                         "* LIST (\\Sent) \"/\" Sent\r\n* LIST (\\Drafts) \"/\" Drafts\r\n"
                         "* LIST (\\Trash) \"/\" Trash\r\n* LIST (\\Junk) \"/\" Junk\r\n"
                         "* LIST (\\Archive) \"/\" Archive\r\n";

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

} // namespace

class TstImapHostileServers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppText::use(QStringLiteral("en")); }
    void startTlsNotOffered();
    void stepTimeOutNamesTheStep();
    void listTimeOutHasItsOwnText();

private:
    QString failureOf(QCoro::Task<MailboxLoadResult> task)
    {
        try {
            TestTask::run(std::move(task), 30000);
        } catch (const ImapMailException &e) {
            return e.message();
        }
        return QString();
    }
};

void TstImapHostileServers::startTlsNotOffered()
{
    ScriptedImapServer server(kGreeting);
    server.script("CAPABILITY", "* CAPABILITY IMAP4rev1 AUTH=PLAIN\r\n");
    ImapMailService service;
    const QString message =
        failureOf(service.loadInitialMailbox(account(server.port(), QStringLiteral("starttls"))));
    QCOMPARE(message, QStringLiteral("Could not connect to IMAP: The server does not offer STARTTLS."));
    QVERIFY(!server.commands().contains("LOGIN"));
    QTRY_VERIFY(!server.clientConnected());
}

void TstImapHostileServers::stepTimeOutNamesTheStep()
{
    ScriptedImapServer server(kGreeting);
    server.script("LIST", kList);
    server.script("STATUS", "* STATUS \"INBOX\" (UNSEEN 1)\r\n");
    server.script("SELECT", "HANG");
    ImapTimeouts timeouts;
    timeouts.loadInbox = 1;
    ImapMailService service(QString(), timeouts);
    const QString message =
        failureOf(service.loadInitialMailbox(account(server.port(), QStringLiteral("plain"))));
    QCOMPARE(message, QStringLiteral("IMAP stopped at step \"load-inbox\" after 1 seconds."));
    QTRY_VERIFY(!server.clientConnected());

    AppText::use(QStringLiteral("sq"));
    ScriptedImapServer silent{QByteArray()}; // never greets
    timeouts.connect = 1;
    ImapMailService impatient(QString(), timeouts);
    const QString albanian =
        failureOf(impatient.loadInitialMailbox(account(silent.port(), QStringLiteral("plain"))));
    AppText::use(QStringLiteral("en"));
    QCOMPARE(albanian, QStringLiteral("IMAP u ndal te hapi \"connect\" pas 1 sekondash."));
    QTRY_VERIFY(!silent.clientConnected());
}

void TstImapHostileServers::listTimeOutHasItsOwnText()
{
    ScriptedImapServer server(kGreeting);
    server.script("LIST", "HANG");
    ImapTimeouts timeouts;
    timeouts.listCommand = 1;
    ImapMailService service(QString(), timeouts);
    const QString message =
        failureOf(service.loadInitialMailbox(account(server.port(), QStringLiteral("none"))));
    QCOMPARE(message, QStringLiteral("The IMAP server did not respond while listing folders."));
    QTRY_VERIFY(!server.clientConnected());
}

QTEST_GUILESS_MAIN(TstImapHostileServers)
#include "tst_imap_hostile_servers.moc"
