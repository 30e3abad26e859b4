// The built vontari-mailtool program against the demo provider: JSON on standard output, the service's
// message on standard error with exit code 1, usage errors with exit code 2.
#include "mail/protocol/services/imap_mail_service.h"
#include "services/service_accounts.h"
#include "support/run_task.h"

#include "foundation/localization.h"
#include "mailbox/mail_error_text.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

struct ToolRun {
    // Stays at -1 when the program times out or does not exit normally.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    // Parsing with exceptions disabled returns a discarded value for output that is not JSON, so
    // the checks that follow fail instead of throwing.
    Json json() const { return Json::parse(out.constData(), out.constData() + out.size(), nullptr, false); }
    // Trimmed so that a trailing newline does not affect exact comparisons.
    QString errText() const { return QString::fromUtf8(err).trimmed(); }
};

} // namespace

class TstMailtool : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void firstLoadListsInboxWithCounts();
    void fetchPrintsTheSubject();
    void sentMessageIsFoundBySearch();
    void wrongPasswordGivesTheServiceMessage();
    void badUsage_data();
    void badUsage();

private:
    ToolRun tool(const QStringList &arguments);
    QString writeFile(const QString &name, const QByteArray &bytes);
    QString writeAccount(const QString &name, const StoredAccount &account);
    bool inboxHasSubject(const QString &subject);

    DemoProviderFixture m_provider;
    // Serves both as the program's working directory and as the place where account, message and
    // attachment files are written.
    QTemporaryDir m_dir;
    StoredAccount m_account;
    QString m_accountFile;
};

void TstMailtool::initTestCase()
{
    AppText::use(QStringLiteral("en"));
    QVERIFY(m_dir.isValid());
    // Fails early if the program has not been built into the directory named by VONTARI_BIN_DIR.
    QVERIFY(QFile::exists(qEnvironmentVariable("VONTARI_BIN_DIR") + QStringLiteral("/vontari-mailtool")));
    QVERIFY2(m_provider.start(20), qPrintable(m_provider.errorString()));
    m_account = ServiceAccounts::main(m_provider);
    // Written once and used by every slot except the wrong-password one.
    m_accountFile = writeAccount(QStringLiteral("account.json"), m_account);
}

ToolRun TstMailtool::tool(const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The program inherits the test's environment, plus the provider's CA file passed through
    // VONTARI_EXTRA_CA_CERTS.
    environment.insert(QStringLiteral("VONTARI_EXTRA_CA_CERTS"), m_provider.caFile());
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(m_dir.path());
    process.start(qEnvironmentVariable("VONTARI_BIN_DIR") + QStringLiteral("/vontari-mailtool"), arguments);
    ToolRun run;
    // After 180 seconds the process is killed and reaped, so none outlives the test; the returned
    // run keeps exit code -1 and empty output.
    if (!process.waitForFinished(180000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

QString TstMailtool::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    // A failed open or a short write aborts the whole run, because every later step depends on the
    // file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QString TstMailtool::writeAccount(const QString &name, const StoredAccount &account)
{
    return writeFile(name, QByteArray::fromStdString(account.toJson().dump()));
}

bool TstMailtool::inboxHasSubject(const QString &subject)
{
    // Searches through the program itself; a failed run counts as not found yet, so the polling
    // caller simply tries again.
    const ToolRun run = tool({m_accountFile, QStringLiteral("search"), subject});
    if (run.exitCode != 0)
        return false;
    const Json hits = run.json();
    for (const Json &hit : hits) {
        // value() with defaults tolerates missing keys, but at("message") throws if a hit has no
        // message.
        if (hit.value("folder", "") == "INBOX" &&
            hit.at("message").value("subject", "") == subject.toStdString())
            return true;
    }
    return false;
}

void TstMailtool::firstLoadListsInboxWithCounts()
{
    const ToolRun run = tool({m_accountFile, QStringLiteral("first-load")});
    QCOMPARE(run.exitCode, 0);
    const Json json = run.json();
    QVERIFY2(json.is_object(), run.out.constData());
    QCOMPARE(json.at("inbox").at("path").get<std::string>(), std::string("INBOX"));
    bool listed = false;
    for (const Json &folder : json.at("folders")) {
        if (folder.at("path") == "INBOX") {
            listed = true;
            // The INBOX entry must report a positive message count and integer unseen and uid_next
            // values.
            QVERIFY(folder.at("messages").get<int>() > 0);
            QVERIFY(folder.at("unseen").is_number_integer());
            QVERIFY(folder.at("uid_next").is_number_integer());
        }
    }
    QVERIFY(listed);
    const Json &messages = json.at("messages");
    QVERIFY(!messages.empty());
    QVERIFY(messages.at(0).at("uid").is_number_integer());
    QVERIFY(messages.at(0).at("subject").is_string());
}

void TstMailtool::fetchPrintsTheSubject()
{
    // The service loads the first message directly, and the program's fetch output is checked
    // against it.
    const MailboxLoadResult first =
        TestTask::run(ImapMailService(m_provider.caFile()).loadInitialMailbox(m_account), 60000);
    QVERIFY(!first.messages.isEmpty());
    const MailMessageItem expected = first.messages.first();
    const ToolRun run = tool({m_accountFile, QStringLiteral("fetch"), QStringLiteral("INBOX"),
                              QString::number(*expected.message().uid)});
    QCOMPARE(run.exitCode, 0);
    const Json json = run.json();
    QCOMPARE(QString::fromStdString(json.at("subject").get<std::string>()), expected.subject());
    QCOMPARE(json.at("uid").get<qint64>(), *expected.message().uid);
    QVERIFY(!json.at("body_text").get<std::string>().empty());
}

void TstMailtool::sentMessageIsFoundBySearch()
{
    // Eight random hex digits make the subject unique, so the search below matches only this run's
    // message.
    const QString subject = QStringLiteral("Mailtool check %1")
                                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    // writeFile returns a path inside the temporary directory, and that path is what goes into the
    // attachment list.
    const QString attachment = writeFile(QStringLiteral("notes.txt"), "three lines\nof plain\ntext\n");
    Json message = Json::object();
    message["to"] = Json::array({m_account.email.toStdString()});
    message["subject"] = subject.toStdString();
    message["html"] = "<p>Hello from the <b>mail tool</b>.</p>";
    message["text"] = "Hello from the mail tool.";
    message["attachments"] = Json::array({attachment.toStdString()});
    const QString messageFile =
        writeFile(QStringLiteral("message.json"), QByteArray::fromStdString(message.dump()));

    const ToolRun sent = tool({m_accountFile, QStringLiteral("send"), messageFile});
    QVERIFY2(sent.exitCode == 0, sent.err.constData());
    // Both flags are required: the message was sent and was also saved to the Sent folder.
    QCOMPARE(sent.json().at("sent").get<bool>(), true);
    QCOMPARE(sent.json().at("saved_to_sent").get<bool>(), true);
    // Delivery into the inbox goes through the provider's submission server: wait for it.
    QTRY_VERIFY_WITH_TIMEOUT(inboxHasSubject(subject), 90000);
}

void TstMailtool::wrongPasswordGivesTheServiceMessage()
{
    StoredAccount wrong = m_account;
    wrong.mailPassword = QStringLiteral("not-the-password");
    QString expected;
    try {
        TestTask::run(ImapMailService(m_provider.caFile()).loadInitialMailbox(wrong), 60000);
    } catch (const ImapMailException &e) {
        // The expected text is the English text the app shows for the service's error, since
        // English was set in initTestCase.
        expected = MailErrorText::of(e.error());
    }
    // Guards that the wrong password really made the service fail; otherwise the comparison below
    // would test nothing.
    QVERIFY(!expected.isEmpty());

    const ToolRun run =
        tool({writeAccount(QStringLiteral("wrong.json"), wrong), QStringLiteral("first-load")});
    QCOMPARE(run.exitCode, 1);
    // Standard error must hold exactly that text, and standard output must stay empty.
    QCOMPARE(run.errText(), expected);
    QVERIFY(run.out.isEmpty());
    // The wrong password must not appear in the error output.
    QVERIFY(!run.err.contains("not-the-password"));
}

void TstMailtool::badUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no arguments") << QStringList{};
    // These rows are refused at parse time, before the account file would matter.
    QTest::newRow("unknown call") << QStringList{QStringLiteral("account.json"), QStringLiteral("explode")};
    QTest::newRow("missing UID") << QStringList{QStringLiteral("account.json"), QStringLiteral("fetch"),
                                                QStringLiteral("INBOX")};
    QTest::newRow("flag neither on nor off")
        << QStringList{QStringLiteral("account.json"), QStringLiteral("flag"), QStringLiteral("INBOX"),
                       QStringLiteral("1"), QStringLiteral("yes")};
}

void TstMailtool::badUsage()
{
    QFETCH(QStringList, arguments);
    const ToolRun run = tool(arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    // Each usage error must print the usage line to standard error.
    QVERIFY2(run.err.contains("usage: vontari-mailtool ACCOUNT.json CALL"), run.err.constData());
}

QTEST_GUILESS_MAIN(TstMailtool)
#include "tst_mailtool.moc"
