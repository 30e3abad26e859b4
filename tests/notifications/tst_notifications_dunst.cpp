// Desktop notifications against a real notification server: dunst on a private X server and D-Bus session.
// A missing server is a quiet failure; a notification carries the program's name, the sender as its title
// and the escaped subject and preview as its body, read back from dunst's history; its default action (what a
// click does) reaches the adapter; and end to end, a message appended over IMAP by a second client raises
// exactly one notification whose click opens that message in the mailbox, and none inside the quiet hours.
#include "foundation/account/account_engine.h"
#include "foundation/localization.h"
#include "foundation/session_store.h"
#include "foundation/storage/account_mirror.h"
#include "mail/protocol/services/imap_connection.h"
#include "mail/protocol/services/mail_worker_pool.h"
#include "mail/sync/background/background_sync_scheduler.h"
#include "mail/sync/preferences/sync_preferences_store.h"
#include "mailbox/mailbox_controller.h"
#include "mailbox/notifications/desktop_mail_notifications.h"
#include "mailbox/notifications/freedesktop_notification_service.h"
#include "mailbox/notifications/local_notification_adapter.h"
#include "mailbox/session/mail_session.h"
#include "support/demo_account.h"
#include "support/demo_provider_fixture.h"
#include "support/dunst_fixture.h"
#include "support/keyring_fixture.h"
#include "support/memory_secure_store.h"
#include "support/run_task.h"
#include "support/xvfb_fixture.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

class TstNotificationsDunst : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void missingServerIsAQuietFailure();
    void shownReadBackAndClicked();
    void appendedMessageNotifiesOnceAndClickOpensIt();

private:
    StoredAccount account() const;
    QString appendMessage(const QString &from, const QString &subject);

    XvfbFixture m_xvfb;
    KeyringFixture m_bus{KeyringFixture::Mode::busOnly};
    DunstFixture m_dunst;
    DemoProviderFixture m_provider;
};

void TstNotificationsDunst::initTestCase()
{
    AppText::use(QStringLiteral("en"));
    QVERIFY2(m_xvfb.start(), qPrintable(m_xvfb.error()));
    // The private bus becomes this process's session bus before Qt D-Bus first connects.
    QVERIFY2(m_bus.start(), qPrintable(m_bus.error()));
}

void TstNotificationsDunst::cleanupTestCase()
{
    m_dunst.stop();
}

void TstNotificationsDunst::missingServerIsAQuietFailure()
{
    // No notification server on the bus yet.
    FreedesktopNotificationService service;
    try {
        TestTask::run(service.initialize({}, {}));
        QFAIL("initialising without a notification server succeeded");
    } catch (const NotificationServiceError &error) {
        QCOMPARE(error.kind(), NotificationServiceError::Kind::unavailable);
    }
    LocalNotificationAdapter adapter(service);
    TestTask::run(adapter.show({QStringLiteral("a@b.test"),
                                QStringLiteral("Ana"),
                                QStringLiteral("Hi"),
                                {},
                                QStringLiteral("a@b.test::inbox::1")}));
    QVERIFY(!adapter.isInitialized());
}

void TstNotificationsDunst::shownReadBackAndClicked()
{
    QVERIFY2(m_dunst.start(m_xvfb.display(), m_bus.busAddress()), qPrintable(m_dunst.error()));
    FreedesktopNotificationService service;
    LocalNotificationAdapter adapter(service);
    QStringList opened;
    adapter.setOpenCallback([&](const QString &key) { opened << key; });
    TestTask::run(adapter.initialize());
    QVERIFY(adapter.isInitialized());
    QVERIFY(service.capabilities().contains(QStringLiteral("body-markup")));

    const QString key = QStringLiteral("user@example.test::inbox::77");
    const MailNotificationEvent hostile{
        QStringLiteral("user@example.test"), QStringLiteral("Ana <b>Hoxha</b>"),
        QStringLiteral("Fatura & <i>pagesa</i> <a href=\"http://x\">këtu</a>"),
        QStringLiteral("Tom's \"offer\""), key};
    TestTask::run(adapter.show(hostile));
    QTRY_COMPARE_WITH_TIMEOUT(m_dunst.displayedCount(), 1, 10000);

    // A second message, withdrawn again (as when it is read elsewhere).
    TestTask::run(adapter.show({QStringLiteral("user@example.test"),
                                QStringLiteral("Besa"),
                                QStringLiteral("Withdrawn"),
                                {},
                                QStringLiteral("user@example.test::inbox::78")}));
    QTRY_COMPARE_WITH_TIMEOUT(m_dunst.displayedCount(), 2, 10000);
    TestTask::run(adapter.cancelKeys({QStringLiteral("user@example.test::inbox::78")}));
    QTRY_COMPARE_WITH_TIMEOUT(m_dunst.displayedCount(), 1, 10000);

    QVERIFY(m_dunst.invokeDefaultAction());
    QTRY_COMPARE_WITH_TIMEOUT(opened, QStringList{key}, 10000);

    QVERIFY(m_dunst.closeAll());
    QTRY_COMPARE_WITH_TIMEOUT(m_dunst.displayedCount(), 0, 10000);
    const QList<QJsonObject> history = m_dunst.history();
    QVERIFY(history.size() >= 2);
    const auto shown = std::find_if(history.cbegin(), history.cend(), [](const QJsonObject &n) {
        return n.value(QStringLiteral("summary")).toString().startsWith(QStringLiteral("Ana"));
    });
    QVERIFY(shown != history.cend());
    QCOMPARE(shown->value(QStringLiteral("appname")).toString(), QStringLiteral("Vontari Mail"));
    QCOMPARE(shown->value(QStringLiteral("summary")).toString(), QStringLiteral("Ana <b>Hoxha</b>"));
    QCOMPARE(shown->value(QStringLiteral("body")).toString(),
             QStringLiteral(
                 "Fatura &amp; &lt;i&gt;pagesa&lt;/i&gt; &lt;a href=&quot;http://x&quot;&gt;këtu&lt;/a&gt;"
                 "\nTom&#39;s &quot;offer&quot;"));
    QCOMPARE(shown->value(QStringLiteral("category")).toString(), QStringLiteral("email.arrived"));
    // dunst renders the summary as text and the body as markup: what it shows has no live tag.
    const QString message = shown->value(QStringLiteral("message")).toString();
    QVERIFY2(!message.contains(QStringLiteral("<b>")) && !message.contains(QStringLiteral("<i>")),
             qPrintable(message));
}

StoredAccount TstNotificationsDunst::account() const
{
    return demoStoredAccount(m_provider);
}

// A second client appends a message to the inbox; returns its subject.
QString TstNotificationsDunst::appendMessage(const QString &from, const QString &subject)
{
    MailServerSettings settings;
    settings.host = m_provider.mailHost();
    settings.port = m_provider.imapsPort();
    settings.socketType = MailSocketType::implicitTls;
    settings.userName = m_provider.email();
    settings.password = m_provider.password();
    settings.extraCaFile = m_provider.caFile();
    const QByteArray message =
        "From: " + from.toUtf8() + "\r\nTo: " + m_provider.email().toUtf8() +
        "\r\nSubject: " + subject.toUtf8() +
        "\r\nDate: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toUtf8() + "\r\nMessage-ID: <" +
        QUuid::createUuid().toByteArray(QUuid::WithoutBraces) +
        "@example.test>\r\n\r\nA message from the second client.\r\n";
    auto work = [settings, message] {
        ImapConnection connection(settings);
        connection.connect();
        connection.append(QStringLiteral("INBOX"), message, {});
        connection.disconnect();
        return true;
    };
    TestTask::run(runMailWorker<bool>(std::move(work)), 30000);
    return subject;
}

void TstNotificationsDunst::appendedMessageNotifiesOnceAndClickOpensIt()
{
    QVERIFY2(m_provider.start(8), qPrintable(m_provider.errorString()));
    QVERIFY(m_dunst.closeAll());
    const int historyBefore = int(m_dunst.history().size());

    QTemporaryDir home;
    MemorySecureStore secure;
    AccountMirror mirror{[&home] { return home.path(); }};
    SessionStore store{secure, mirror};
    AccountEngine accounts{store};
    TestTask::run(store.saveAccount(account()));
    TestTask::run(accounts.reload());
    MailSession::Settings settings;
    settings.dataDir = home.filePath(QStringLiteral("data"));
    settings.extraCaFile = m_provider.caFile();
    MailSession mail(accounts, secure, settings);

    // Quiet hours from 22:00 to 07:00, and a clock the test sets: noon until the quiet part below. The
    // clock is read once per batch, after the preferences: its reads say a batch was decided.
    SyncPreferences quietNights;
    quietNights.quietHoursEnabled = true;
    TestTask::run(SyncPreferencesStore(secure).save(quietNights));
    QDateTime now(QDate::currentDate(), QTime(12, 0));
    int clockReads = 0;
    DesktopMailNotifications::Parts parts;
    parts.service = std::make_unique<FreedesktopNotificationService>();
    parts.apiBaseUrl = m_provider.apiBaseUrl().toString();
    parts.reportUnread = [](int) {};
    parts.clock = [&now, &clockReads] {
        ++clockReads;
        return now;
    };
    DesktopMailNotifications notifications(store, std::move(parts));
    auto controller = std::make_unique<MailboxController>(store, mail, nullptr);
    controller->setNotificationSink(&notifications);
    TestTask::run(controller->initialize(), 120000);
    QVERIFY(controller->backgroundSync());
    QTRY_VERIFY_WITH_TIMEOUT(notifications.adapter().isInitialized(), 10000);
    QCOMPARE(m_dunst.displayedCount(), 0); // the messages there at start never notify

    const QString subject =
        QStringLiteral("Fatura e dhjetorit ") + QUuid::createUuid().toString(QUuid::Id128);
    appendMessage(QStringLiteral("Lena Kola <lena@example.test>"), subject);
    // IDLE hears it, the realtime coordinator syncs, the mailbox finds it new and notifies.
    QTRY_COMPARE_WITH_TIMEOUT(m_dunst.displayedCount(), 1, 60000);

    // A later sync of the same inbox does not notify again.
    TestTask::run(controller->backgroundSync()->syncNow(), 60000);
    QCOMPARE(m_dunst.displayedCount(), 1);

    QVERIFY(m_dunst.invokeDefaultAction());
    QTRY_VERIFY_WITH_TIMEOUT(controller->openItem() && controller->openItem()->message().subject() == subject,
                             30000);
    QCOMPARE(controller->view(), MailboxView::accountInbox);

    QVERIFY(m_dunst.closeAll());
    QList<QJsonObject> history = m_dunst.history();
    QCOMPARE(int(history.size()), historyBefore + 1);
    QCOMPARE(history.first().value(QStringLiteral("appname")).toString(), QStringLiteral("Vontari Mail"));
    QCOMPARE(history.first().value(QStringLiteral("summary")).toString(), QStringLiteral("Lena Kola"));
    QVERIFY2(history.first().value(QStringLiteral("body")).toString().startsWith(subject),
             qPrintable(history.first().value(QStringLiteral("body")).toString()));

    // At 23:00, inside the quiet hours: a new message is decided on and shows no notification.
    now = QDateTime(QDate::currentDate(), QTime(23, 0));
    const int readsBefore = clockReads;
    appendMessage(QStringLiteral("Besa Dervishi <besa@example.test>"),
                  QStringLiteral("Gjatë orëve të qeta ") + QUuid::createUuid().toString(QUuid::Id128));
    TestTask::run(controller->backgroundSync()->syncNow(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(clockReads > readsBefore, 60000);
    QCOMPARE(m_dunst.displayedCount(), 0);
    QCOMPARE(int(m_dunst.history().size()), historyBefore + 1);

    controller->dispose();
    controller.reset();
    notifications.stop();
    TestTask::run(mail.end(), 120000);
}

QTEST_GUILESS_MAIN(TstNotificationsDunst)
#include "tst_notifications_dunst.moc"
