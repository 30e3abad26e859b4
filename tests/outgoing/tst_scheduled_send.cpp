// The scheduled-send engine against the demo provider (SMTP submission delivering into Dovecot), on a test
// clock: what a pass does with each stored state, once-only sending across a restart, back-off after
// failures, and a writer killed at random points of its passes, many times — deliveries counted at the
// recipient's server: never two of one message, and never a message gone from both the server and the list.
#include "foundation/localization.h"
#include "mail/protocol/services/imap_mail_service.h"
#include "mail/protocol/services/smtp_mail_service.h"
#include "mailbox/compose/compose_pro_store.h"
#include "mailbox/compose/scheduled_send_engine.h"
#include "support/demo_account.h"
#include "support/demo_provider_fixture.h"
#include "support/file_secure_store.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

using TestTask::run;

namespace {

const char *kChildStore = "VONTARI_TEST_SCHEDULED_CHILD_STORE";
const char *kChildAccount = "VONTARI_TEST_SCHEDULED_CHILD_ACCOUNT";
const char *kChildCa = "VONTARI_TEST_SCHEDULED_CHILD_CA";

const QDateTime kNow(QDate(2026, 12, 24), QTime(9, 0), Qt::LocalTime);

StoredAccount accountOn(const DemoProviderFixture &provider, const QString &email, const QString &password)
{
    // These tests sign in without the provider's API: no token.
    StoredAccount a = demoStoredAccount(provider, email, password);
    a.accessToken.clear();
    return a;
}

// The child: runs passes over the shared store until nothing is due, the way the engine of a running
// program would; the test kills it wherever it happens to be.
int runChild()
{
    const QByteArray accountJson = qgetenv(kChildAccount);
    const StoredAccount account =
        StoredAccount::fromJson(nlohmann::ordered_json::parse(accountJson.toStdString()));
    FileSecureStore store(qEnvironmentVariable(kChildStore));
    auto smtp = std::make_shared<SmtpMailService>(qEnvironmentVariable(kChildCa));
    ScheduledSendEngine engine([account] { return QList<StoredAccount>{account}; }, store, smtp);
    engine.setClock([] { return kNow; });
    ComposeProStore compose(store);
    try {
        for (;;) {
            run(engine.runNow(), 120000);
            const QList<ScheduledMessage> left = run(compose.readScheduled());
            const bool due = std::any_of(left.cbegin(), left.cend(),
                                         [](const ScheduledMessage &m) { return m.isDueAt(kNow); });
            if (!due)
                break;
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "child failed: %s\n", e.what());
        return 2;
    }
    std::printf("done\n");
    return 0;
}

} // namespace

class TestScheduledSend : public QObject {
    Q_OBJECT

    DemoProviderFixture m_provider;
    QTemporaryDir m_temp;
    ImapMailService m_imap;
    std::shared_ptr<SmtpMailService> m_smtp;
    StoredAccount m_sender;
    StoredAccount m_recipient;
    MailFolderItem m_recipientInbox;
    int m_serial = 0;

    // How many messages with this marker in the subject the recipient's inbox holds.
    int deliveries(const QString &marker)
    {
        const QList<MailFolderItem> folders{m_recipientInbox};
        return int(run(m_imap.searchMail(m_recipient, folders, marker), 60000).size());
    }
    QString marker(const char *what)
    {
        return QStringLiteral("sched-%1-%2-%3")
            .arg(QString::fromLatin1(what))
            .arg(++m_serial)
            .arg(QCoreApplication::applicationPid());
    }
    ScheduledMessage message(const QString &marker, std::optional<QDateTime> sendAt)
    {
        ScheduledMessage m;
        m.id = marker;
        m.accountEmail = m_sender.email.toUpper();
        m.to = QStringLiteral("\"Doe, Jane\" <%1>;\n").arg(m_recipient.email);
        m.subject = QStringLiteral("Planifikuar ") + marker;
        m.body = QStringLiteral("Line one\nA < B & C");
        m.sendAt = sendAt;
        return m;
    }
    std::unique_ptr<ScheduledSendEngine> engine(SecureStore &store, QDateTime *clock,
                                                QList<StoredAccount> accounts = {})
    {
        if (accounts.isEmpty())
            accounts = {m_sender};
        auto made = std::make_unique<ScheduledSendEngine>([accounts] { return accounts; }, store, m_smtp);
        made->setClock([clock] { return *clock; });
        return made;
    }
private Q_SLOTS:
    void initTestCase()
    {
        AppText::use(QStringLiteral("en"));
        QVERIFY2(m_provider.start(4), qPrintable(m_provider.errorString()));
        m_imap = ImapMailService(m_provider.caFile());
        m_smtp = std::make_shared<SmtpMailService>(m_provider.caFile(), m_temp.path());
        m_sender = accountOn(m_provider, m_provider.email(), m_provider.password());
        m_recipient = accountOn(m_provider, m_provider.secondEmail(), m_provider.secondPassword());
        m_recipientInbox = run(m_imap.loadInitialMailbox(m_recipient), 60000).inbox;
    }

    // One pass over each stored state of a message.
    void passOverEachState_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("delivered");
        QTest::addColumn<bool>("stays");
        QTest::addColumn<bool>("attention");
        QTest::newRow("due now") << "due" << 1 << false << false;
        QTest::newRow("due a minute ago, plain text only") << "late" << 1 << false << false;
        QTest::newRow("in five minutes") << "future" << 0 << true << false;
        QTest::newRow("send time unreadable") << "unreadable" << 0 << true << true;
        QTest::newRow("taken by a pass that never finished") << "claimed" << 0 << true << true;
        QTest::newRow("failed, retry later") << "retry" << 0 << true << false;
        QTest::newRow("failed, retry time passed") << "retried" << 1 << false << false;
    }
    void passOverEachState()
    {
        QFETCH(QString, state);
        QFETCH(int, delivered);
        QFETCH(bool, stays);
        QFETCH(bool, attention);
        QTemporaryDir folder;
        FileSecureStore store(folder.path());
        ComposeProStore compose(store);
        const QString mark = marker("state");
        ScheduledMessage m = message(mark, kNow);
        if (state == QLatin1String("late"))
            m.sendAt = kNow.addSecs(-60);
        if (state == QLatin1String("future"))
            m.sendAt = kNow.addSecs(300);
        if (state == QLatin1String("unreadable")) {
            m.sendAt.reset();
            m.unreadableSendAt = QStringLiteral("soon");
        }
        if (state == QLatin1String("claimed"))
            m.sendingSince = kNow.addSecs(-30);
        if (state == QLatin1String("retry") || state == QLatin1String("retried")) {
            m.failures = 1;
            m.failure = QStringLiteral("timeout");
            m.retryAt = state == QLatin1String("retry") ? kNow.addSecs(30) : kNow;
        }
        if (state != QLatin1String("late"))
            m.html = QStringLiteral("<p>Stored HTML</p>");
        run(compose.addScheduled(m));

        QDateTime clock = kNow;
        auto sender = engine(store, &clock);
        QSignalSpy passes(sender.get(), &ScheduledSendEngine::passFinished);
        run(sender->runNow(), 120000);
        QCOMPARE(passes.size(), 1);
        // What the sidebar counts: messages that need the user or keep failing.
        QCOMPARE(sender->issueCount(), stays && (attention || state == QLatin1String("retry")) ? 1 : 0);
        const QList<ScheduledMessage> left = run(compose.readScheduled());
        QCOMPARE(left.size(), stays ? 1 : 0);
        if (stays) {
            QCOMPARE(left.first().needsAttention(), attention);
            QCOMPARE(left.first().interrupted, state == QLatin1String("claimed"));
            QVERIFY(!left.first().sendingSince);
        }
        QTRY_COMPARE_WITH_TIMEOUT(deliveries(mark), delivered, 20000);
        // A second pass sends nothing more.
        run(sender->runNow(), 120000);
        QCOMPARE(deliveries(mark), delivered);
    }

    // Scheduled for later: nothing before its time, once at its time, across a restart of the engine.
    void sentOnceWhenDueAcrossRestart()
    {
        QTemporaryDir folder;
        FileSecureStore store(folder.path());
        ComposeProStore compose(store);
        const QString mark = marker("restart");
        run(compose.addScheduled(message(mark, kNow.addSecs(120))));

        QDateTime clock = kNow;
        auto first = engine(store, &clock);
        run(first->runNow(), 120000);
        clock = kNow.addSecs(119);
        run(first->runNow(), 120000);
        QCOMPARE(run(compose.readScheduled()).size(), 1);
        first.reset(); // the program ends

        clock = kNow.addSecs(121);
        auto second = engine(store, &clock);
        QSignalSpy passes(second.get(), &ScheduledSendEngine::passFinished);
        second->setTickInterval(std::chrono::milliseconds(10));
        second->start(); // a pass at once, then on every tick
        QVERIFY(passes.wait(120000));
        QVERIFY(passes.wait(120000));
        second->dispose();
        QVERIFY(run(compose.readScheduled()).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(deliveries(mark), 1, 20000);
        QCOMPARE(deliveries(mark), 1);
    }

    // Failures are counted and retried after 1, 2, 4 ... minutes, not on every tick; the message stays with
    // the reason the screen shows.
    void failuresBackOff_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("failure");
        QTest::newRow("account no longer signed in")
            << "gone" << QString::fromLatin1(ScheduledMessage::kAccountMissing);
        QTest::newRow("password refused")
            << "password" << MailError::kindName(MailError::Kind::authentication);
    }
    void failuresBackOff()
    {
        QFETCH(QString, cause);
        QFETCH(QString, failure);
        QTemporaryDir folder;
        FileSecureStore store(folder.path());
        ComposeProStore compose(store);
        const QString mark = marker("backoff");
        run(compose.addScheduled(message(mark, kNow)));
        StoredAccount account = m_sender;
        if (cause == QLatin1String("gone"))
            account.email = QStringLiteral("someone.else@vontari.test");
        else
            account.mailPassword = QStringLiteral("wrong");
        QDateTime clock = kNow;
        auto sender = engine(store, &clock, {account});

        const int expectedWaits[] = {1, 2, 4};
        int failures = 0;
        for (const int wait : expectedWaits) {
            run(sender->runNow(), 120000);
            const ScheduledMessage after = run(compose.readScheduled()).value(0);
            QCOMPARE(after.failures, ++failures);
            QCOMPARE(after.failure, failure);
            QCOMPARE(after.retryAt, clock.addSecs(wait * 60));
            // Ticks before the retry time try nothing.
            clock = clock.addSecs(wait * 60 - 1);
            run(sender->runNow(), 120000);
            QCOMPARE(run(compose.readScheduled()).value(0).failures, failures);
            clock = clock.addSecs(1);
        }
        QCOMPARE(ScheduledSendEngine::retryDelay(20), ScheduledSendEngine::kLongestRetry);
        QCOMPARE(deliveries(mark), 0);

        // Rescheduled by the user, with the account back: sent.
        auto fixed = engine(store, &clock);
        run(compose.replaceScheduled(run(compose.readScheduled()).value(0).rescheduledTo(clock)));
        run(fixed->runNow(), 120000);
        QVERIFY(run(compose.readScheduled()).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(deliveries(mark), 1, 20000);
    }

    // A program killed at random points of its send passes, again and again, over one stored list: no
    // message is delivered twice, and every message is delivered or still listed (held for the user when
    // its send was cut off).
    void killedWriterNeverDuplicatesOrLoses()
    {
        QTemporaryDir folder;
        FileSecureStore store(folder.path());
        ComposeProStore compose(store);
        QStringList marks;
        for (int i = 0; i < 12; ++i) {
            marks << marker("kill");
            run(compose.addScheduled(message(marks.last(), kNow)));
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kChildStore), folder.path());
        environment.insert(QString::fromLatin1(kChildAccount),
                           QString::fromStdString(m_sender.toJson().dump()));
        environment.insert(QString::fromLatin1(kChildCa), m_provider.caFile());

        QRandomGenerator random(QRandomGenerator::system()->generate());
        int kills = 0;
        for (int round = 0; round < 80; ++round) {
            QProcess child;
            child.setProcessEnvironment(environment);
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            QSignalSpy started(&child, &QProcess::started);
            child.start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(started.wait(30000));
            // Killed somewhere in its work: the timer picks the moment, the process's end is waited on.
            QTimer killer;
            killer.setSingleShot(true);
            QObject::connect(&killer, &QTimer::timeout, &child, &QProcess::kill);
            killer.start(int(random.bounded(20, 400)));
            QSignalSpy finished(&child, &QProcess::finished);
            QVERIFY(finished.wait(180000));
            if (child.exitStatus() == QProcess::CrashExit)
                ++kills;
            else
                QCOMPARE(child.exitCode(), 0);
            const QList<ScheduledMessage> left = run(compose.readScheduled());
            if (std::none_of(left.cbegin(), left.cend(),
                             [](const ScheduledMessage &m) { return m.isDueAt(kNow); }))
                break;
        }
        // One more pass without a kill settles what a killed pass had taken.
        QDateTime clock = kNow;
        run(engine(store, &clock)->runNow(), 120000);
        QVERIFY2(kills > 0, "no child was killed");

        const QList<ScheduledMessage> left = run(compose.readScheduled());
        QStringList listed;
        for (const ScheduledMessage &m : left) {
            QVERIFY(m.interrupted); // nothing else may remain: all were due
            listed << m.id;
        }
        int delivered = 0;
        for (const QString &mark : marks) {
            const int count = deliveries(mark);
            QVERIFY2(count <= 1, qPrintable(mark + QStringLiteral(" delivered %1 times").arg(count)));
            if (count == 0)
                QVERIFY2(listed.contains(mark), qPrintable(mark + QStringLiteral(" is lost")));
            delivered += count;
        }
        qInfo("%d kills, %d of %d delivered, %d held for the user", kills, delivered, int(marks.size()),
              int(listed.size()));
    }
};

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(kChildStore)) {
        QCoreApplication app(argc, argv);
        return runChild();
    }
    QCoreApplication app(argc, argv);
    TestScheduledSend test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scheduled_send.moc"
