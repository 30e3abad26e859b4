// The server search's text goes through the IMAP criteria escaping: what the criteria become, and the
// real Dovecot searched with quotes, backslashes, CR/LF, literal markers and non-Latin text (each finds
// exactly the messages it should, none injects a command, and the connection keeps working).
#include "foundation/localization.h"
#include "mail/protocol/services/imap_connection.h"
#include "mail/protocol/services/imap_mail_service.h"
#include "mail/protocol/services/imap_search_criteria.h"
#include "mail/protocol/services/mail_worker_pool.h"
#include "support/demo_account.h"
#include "support/demo_provider_fixture.h"
#include "support/run_task.h"

#include <QTest>
#include <QUuid>

#include <algorithm>

class TstImapSearchEscaping : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void criteria_data();
    void criteria();
    void againstDovecot_data();
    void againstDovecot();

private:
    StoredAccount account() const;
    void append(const QString &subject, const QByteArray &body);

    DemoProviderFixture m_provider;
    ImapMailService m_service;
    MailFolderItem m_inbox;
    // A random marker per run in every appended subject, so hits on messages from earlier runs are
    // ignored.
    QString m_marker;
};

StoredAccount TstImapSearchEscaping::account() const
{
    // These tests sign in without the provider's API: no token.
    StoredAccount a = demoStoredAccount(m_provider, m_provider.secondEmail(), m_provider.secondPassword());
    // Clears the token so sign-in uses the password only.
    a.accessToken.clear();
    return a;
}

void TstImapSearchEscaping::append(const QString &subject, const QByteArray &body)
{
    // A minimal plain-text message with a fresh Message-ID and an 8-bit UTF-8 body, so the
    // non-Latin text reaches the server unencoded.
    const QByteArray message =
        "From: Ana Hoxha <ana@example.test>\r\nTo: " + m_provider.secondEmail().toUtf8() +
        "\r\nSubject: " + subject.toUtf8() + "\r\nMessage-ID: <" +
        QUuid::createUuid().toByteArray(QUuid::WithoutBraces) +
        "@example.test>\r\nMIME-Version: 1.0\r\n"
        "Content-Type: text/plain; charset=utf-8\r\n"
        "Content-Transfer-Encoding: 8bit\r\n\r\n" +
        body + "\r\n";
    // The settings and message are captured by value because the work runs on a mail worker rather
    // than the test thread.
    auto work = [settings = MailServerSettings::imapOf(account(), m_provider.caFile()), message] {
        ImapConnection connection(settings);
        connection.connect();
        connection.append(QStringLiteral("INBOX"), message, {});
        connection.disconnect();
        return true;
    };
    // The work returns true only after append and disconnect have returned, so checking the result
    // confirms the message was stored.
    QVERIFY(TestTask::run(runMailWorker<bool>(std::move(work)), 30000));
}

void TstImapSearchEscaping::initTestCase()
{
    AppText::use(QStringLiteral("en"));
    QVERIFY2(m_provider.start(5), qPrintable(m_provider.errorString()));
    m_service = ImapMailService(m_provider.caFile());
    // "Escape" followed by the first eight characters of a fresh UUID.
    m_marker = QStringLiteral("Escape%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    append(m_marker + QStringLiteral(" one"), "Ana Hoxha wrote: the price is {5} euro.");
    append(m_marker + QStringLiteral(" two"), "Path C:\\Users\\ana\\report and \"quoted words\" here.");
    append(m_marker + QStringLiteral(" three"),
           QStringLiteral("Përshëndetje nga Tirana. Здравствуйте. 你好世界.").toUtf8());
    // Loads the mailbox once to get the inbox item that every search in againstDovecot is given.
    const MailboxLoadResult loaded = TestTask::run(m_service.loadInitialMailbox(account()), 60000);
    m_inbox = loaded.inbox;
}

void TstImapSearchEscaping::criteria_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("criteria");
    // Quotes act as separators, so the text inside the quoted string carries none.
    QTest::newRow("quotes") << "say \"hi\""
                            << "TEXT \"say hi\"";
    // The input is a, two backslashes, b and a trailing backslash. Runs of separators collapse to
    // one space and the trailing one disappears, giving "a b".
    QTest::newRow("backslash") << "a\\\\b\\"
                               << "TEXT \"a b\"";
    // CR/LF becomes a space, so the would-be second command stays inside the quoted search text.
    QTest::newRow("CR/LF command") << "x\r\nA1 LOGOUT"
                                   << "TEXT \"x A1 LOGOUT\"";
    QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << "TEXT \"a b\"";
    // Braces are ordinary characters inside a quoted string, so they are kept.
    QTest::newRow("literal marker stays text") << "{5}"
                                               << "TEXT \"{5}\"";
    // Nothing is left after the separators, so no criteria are built and the comparison in
    // criteria() sees an empty string.
    QTest::newRow("only separators") << "\"\\\r\n\""
                                     << "";
    // Any non-ASCII text gets a UTF-8 CHARSET prefix.
    QTest::newRow("non-Latin") << "你好"
                               << "CHARSET UTF-8 TEXT \"你好\"";
    // 199 x then an emoji (two UTF-16 units): the cut does not split it.
    QTest::newRow("cut before a surrogate pair")
        << QString(199, QLatin1Char('x')) + QStringLiteral("🎉")
        << QStringLiteral("TEXT \"") + QString(199, QLatin1Char('x')) + QLatin1Char('"');
    QTest::newRow("emoji kept whole")
        << QStringLiteral("🎉 party") << QStringLiteral("CHARSET UTF-8 TEXT \"🎉 party\"");
}

void TstImapSearchEscaping::criteria()
{
    QFETCH(QString, input);
    QFETCH(QString, criteria);
    const auto search = imapTextCriteria(input);
    // An absent result compares as an empty string.
    QCOMPARE(search ? search->criteria() : QString(), criteria);
}

void TstImapSearchEscaping::againstDovecot_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found"); // the suffixes of the marked subjects found
    QTest::newRow("quoted name") << "\"Ana Hoxha\" wrote" << QStringList{"one"};
    QTest::newRow("literal marker") << "{5}" << QStringList{"one"};
    // Escaped, this becomes the words "{5}" and "A001 LOGOUT", which no appended message contains.
    QTest::newRow("literal marker and CR/LF command") << "{5}\r\nA001 LOGOUT" << QStringList{};
    // With the quotes removed, "OR ALL" is searched as text rather than as criteria, so nothing
    // matches.
    QTest::newRow("quote injection") << "x\" OR ALL \"" << QStringList{};
    QTest::newRow("trailing backslash") << "report\\" << QStringList{"two"};
    // The backslashes and quotes reduce to the two words, which only message two contains.
    QTest::newRow("escaped quotes") << "\\\"quoted words\\\"" << QStringList{"two"};
    QTest::newRow("Albanian") << QStringLiteral("Përshëndetje") << QStringList{"three"};
    QTest::newRow("Cyrillic") << QStringLiteral("Здравствуйте") << QStringList{"three"};
    QTest::newRow("Chinese") << QStringLiteral("你好世界") << QStringList{"three"};
    // A very long input must still be answered, here with no hits.
    QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('q')) << QStringList{};
    // Data rows run in order, so this last search shows the connection is still answering after
    // all the rows above.
    QTest::newRow("after all of them, still answering") << "price is" << QStringList{"one"};
}

void TstImapSearchEscaping::againstDovecot()
{
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    const QList<MailSearchHit> hits = TestTask::run(m_service.searchMail(account(), {m_inbox}, text), 60000);
    QStringList marked;
    // Only hits carrying this run's marker are counted, reduced to the word after the marker and
    // its space.
    for (const MailSearchHit &hit : hits) {
        if (hit.message.subject().startsWith(m_marker))
            marked << hit.message.subject().mid(m_marker.size() + 1);
    }
    // Sorted so the order of hits does not matter; every expected list holds at most one entry.
    std::sort(marked.begin(), marked.end());
    QCOMPARE(marked, found);
}

QTEST_GUILESS_MAIN(TstImapSearchEscaping)
#include "tst_imap_search_escaping.moc"
