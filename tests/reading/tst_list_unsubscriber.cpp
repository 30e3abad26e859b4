// Answering a list's unsubscribe target: a mailto target sends its request through the real SMTP server of
// the demo provider (read back from the list address's inbox), a web target goes to the browser opener, and
// each failure comes back as the text to show.
#include "mail/protocol/services/imap_mail_service.h"
#include "mail/protocol/services/smtp_mail_service.h"
#include "mailbox/reading/list_unsubscriber.h"
#include "support/demo_account.h"
#include "support/demo_provider_fixture.h"
#include "support/run_task.h"

#include "foundation/localization.h"

#include <QTemporaryDir>
#include <QTest>

class TstListUnsubscriber : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void mailtoSendsTheRequest_data();
    void mailtoSendsTheRequest();
    void webTargetGoesToTheBrowser();
    void failuresBecomeTheirText();

private:
    StoredAccount account(const QString &email, const QString &password) const;

    DemoProviderFixture m_provider;
    QTemporaryDir m_temp;
    ImapMailService m_imap;
    SmtpMailService m_smtp;
};

StoredAccount TstListUnsubscriber::account(const QString &email, const QString &password) const
{
    // These tests sign in without the provider's API: no token.
    StoredAccount a = demoStoredAccount(m_provider, email, password);
    a.accessToken.clear();
    return a;
}

void TstListUnsubscriber::initTestCase()
{
    AppText::use(QStringLiteral("en"));
    QVERIFY2(m_provider.start(4), qPrintable(m_provider.errorString()));
    m_imap = ImapMailService(m_provider.caFile());
    m_smtp = SmtpMailService(m_provider.caFile(), m_temp.path());
}

void TstListUnsubscriber::mailtoSendsTheRequest_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    QTest::newRow("subject and body from the address")
        << QStringLiteral("?subject=remove%20me%201&body=please%20remove") << QStringLiteral("remove me 1")
        << QStringLiteral("please remove");
    QTest::newRow("defaults") << QString() << QStringLiteral("unsubscribe") << QStringLiteral("unsubscribe");
}

void TstListUnsubscriber::mailtoSendsTheRequest()
{
    QFETCH(QString, query);
    QFETCH(QString, subject);
    QFETCH(QString, body);
    const StoredAccount list = account(m_provider.secondEmail(), m_provider.secondPassword());
    const MailboxLoadResult before = TestTask::run(m_imap.loadInitialMailbox(list), 60000);

    bool opened = false;
    ListUnsubscriber unsubscriber(m_smtp, [&](const QUrl &) { return opened = true; });
    const QUrl target(QStringLiteral("mailto:") + m_provider.secondEmail() + query);
    const QString shown = TestTask::run(
        unsubscriber.unsubscribe(account(m_provider.email(), m_provider.password()), target), 90000);
    QCOMPARE(shown, QStringLiteral("Unsubscribe request sent."));
    QVERIFY(!opened);

    // The request arrives at the list address with the subject and the plain body.
    // (The search also matches seeded newsletters by their List-Unsubscribe header: pick by subject.)
    const auto arrived = [&]() -> std::optional<MailMessageItem> {
        for (const MailSearchHit &hit :
             TestTask::run(m_imap.searchMail(list, {before.inbox}, subject), 60000)) {
            if (hit.message.subject() == subject)
                return hit.message;
        }
        return std::nullopt;
    };
    std::optional<MailMessageItem> found;
    QTRY_VERIFY_WITH_TIMEOUT((found = arrived()).has_value(), 20000);
    const MailMessageItem request = TestTask::run(m_imap.fetchFullMessage(list, before.inbox, *found), 60000);
    QCOMPARE(request.subject(), subject);
    QCOMPARE(request.bodyText().trimmed(), body);
    QVERIFY(!request.hasHtmlBody());
}

void TstListUnsubscriber::webTargetGoesToTheBrowser()
{
    QList<QUrl> opened;
    ListUnsubscriber unsubscriber(m_smtp, [&](const QUrl &url) {
        opened << url;
        return true;
    });
    const QUrl target(QStringLiteral("https://lists.example.org/unsub?id=7"));
    const QString shown = TestTask::run(
        unsubscriber.unsubscribe(account(m_provider.email(), m_provider.password()), target), 10000);
    QCOMPARE(shown, QStringLiteral("Unsubscribe request sent."));
    QCOMPARE(opened, QList<QUrl>{target});
}

void TstListUnsubscriber::failuresBecomeTheirText()
{
    ListUnsubscriber refusing(m_smtp, [](const QUrl &) { return false; });
    QCOMPARE(TestTask::run(refusing.unsubscribe(account(m_provider.email(), m_provider.password()),
                                                QUrl(QStringLiteral("https://lists.example.org/u"))),
                           10000),
             QStringLiteral("The unsubscribe page could not be opened."));

    // A wrong password: the send fails and its own text is what the user sees.
    const QString shown =
        TestTask::run(refusing.unsubscribe(account(m_provider.email(), QStringLiteral("wrong-password")),
                                           QUrl(QStringLiteral("mailto:") + m_provider.secondEmail())),
                      90000);
    QVERIFY(!shown.isEmpty());
    QVERIFY(shown != QStringLiteral("Unsubscribe request sent."));
}

QTEST_GUILESS_MAIN(TstListUnsubscriber)
#include "tst_list_unsubscriber.moc"
