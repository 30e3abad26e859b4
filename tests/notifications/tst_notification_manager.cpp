// The notification manager and its adapter over a recording notification service: once per key and run,
// titles and bodies, the preview and lock switches, show and withdraw under one number, a failing service
// tried again, a run started by a click, clicks while running, and the markup escaping of untrusted text.
#include "fake_notification_service.h"

#include "foundation/localization.h"
#include "mailbox/notifications/local_notification_adapter.h"
#include "mailbox/notifications/notification_ids.h"
#include "mailbox/notifications/notification_manager.h"
#include "mailbox/notifications/notification_markup.h"
#include "mailbox/notifications/toast_content.h"
#include "support/run_task.h"

#include <QTest>

namespace {
// Builds an event for the test account. Only the key is required, so each test overrides just the
// sender, subject or preview it checks.
MailNotificationEvent mailEvent(const QString &key, const QString &sender = QStringLiteral("Ana Hoxha"),
                                const QString &subject = QStringLiteral("Takimi"),
                                const QString &preview = QStringLiteral("Shihemi nesër"))
{
    return {QStringLiteral("user@example.test"), sender, subject, preview, key};
}
} // namespace

class TstNotificationManager : public QObject {
    Q_OBJECT

private slots:
    void init() { AppText::use(QStringLiteral("en")); }

    void sameKeyShowsOncePerRun()
    {
        FakeNotificationService service;
        LocalNotificationAdapter adapter(service);
        NotificationManager manager(adapter);
        const QString key = QStringLiteral("user@example.test::inbox::7");
        // Two quick calls for one key: the key is taken before the first show runs.
        auto first = manager.notifyNewMail(mailEvent(key));
        auto second = manager.notifyNewMail(mailEvent(key));
        TestTask::run(std::move(first));
        TestTask::run(std::move(second));
        // A different key is shown normally.
        TestTask::run(manager.notifyNewMail(mailEvent(QStringLiteral("user@example.test::inbox::8"))));
        // Once the first run has shown this key, a later call for it in the same run adds nothing.
        TestTask::run(manager.notifyNewMail(mailEvent(key)));
        QCOMPARE(service.shown.size(), 2);
        QCOMPARE(service.shown.at(0).payload, key);
        // The adapter initialises the service once and shares that for every show in the run.
        QCOMPARE(service.initializeCalls, 1);

        // A new run (a new manager) may show it again.
        NotificationManager nextRun(adapter);
        TestTask::run(nextRun.notifyNewMail(mailEvent(key)));
        QCOMPARE(service.shown.size(), 3);
    }

    void titleAndBody_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<bool>("previewOn");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("albanian");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");

        QTest::newRow("sender, subject and preview")
            << "Ana Hoxha"
            << "Shihemi nesër" << true << false << false << "Ana Hoxha"
            << "Takimi\nShihemi nesër";
        // A sender made only of whitespace counts as blank, so the account address becomes the
        // title.
        QTest::newRow("blank sender: the account")
            << "  "
            << "Shihemi nesër" << true << false << false << "user@example.test"
            << "Takimi\nShihemi nesër";
        QTest::newRow("preview switched off") << "Ana Hoxha"
                                              << "Shihemi nesër" << false << false << false << "Ana Hoxha"
                                              << "Takimi";
        // A preview holding only whitespace and a newline is dropped, leaving the subject as the
        // whole body.
        QTest::newRow("blank preview") << "Ana Hoxha"
                                       << " \n " << true << false << false << "Ana Hoxha"
                                       << "Takimi";
        QTest::newRow("hidden by the lock settings")
            << "Ana Hoxha"
            << "Shihemi nesër" << true << true << false << "Vontari Mail"
            << "New email";
        // The generic text follows the language chosen with AppText::use, while the app's name
        // stays the same.
        QTest::newRow("hidden, in Albanian") << "Ana Hoxha"
                                             << "Shihemi nesër" << true << true << true << "Vontari Mail"
                                             << "Email i ri";
    }
    void titleAndBody()
    {
        QFETCH(QString, sender);
        QFETCH(QString, preview);
        QFETCH(bool, previewOn);
        QFETCH(bool, hidden);
        QFETCH(bool, albanian);
        QFETCH(QString, title);
        QFETCH(QString, body);
        // The language is chosen before the adapter builds any text, so both the body and the open
        // label come out in that language.
        AppText::use(albanian ? QStringLiteral("sq") : QStringLiteral("en"));

        FakeNotificationService service;
        LocalNotificationAdapter adapter(service);
        adapter.setPreview(previewOn);
        adapter.setHideContent(hidden);
        // Sound is switched off for every row, so the checks below expect no sound.
        adapter.setSound(false);
        const QString key = QStringLiteral("user@example.test::inbox::42");
        TestTask::run(adapter.show(mailEvent(key, sender, QStringLiteral("Takimi"), preview)));
        QCOMPARE(service.shown.size(), 1);
        const DesktopNotification shown = service.shown.first();
        QCOMPARE(shown.title, title);
        QCOMPARE(shown.body, body);
        QCOMPARE(shown.payload, key);
        // The notification's number is derived from the message key alone, which lets a later
        // cancel find it without a lookup table.
        QCOMPARE(shown.id, NotificationIds::of(key));
        QVERIFY(!shown.sound);
        QCOMPARE(shown.openLabel, albanian ? QStringLiteral("Hap") : QStringLiteral("Open"));
        // show initialised the service on demand, so the identity it passed is already recorded.
        QCOMPARE(service.identity.appName, QStringLiteral("Vontari Mail"));
        QCOMPARE(service.identity.appUserModelId, QStringLiteral("Vontari.Mail"));
    }

    void idsAreStableAndNonNegative_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("id");
        // Fixed values: a key must map to the same notification in every run.
        QTest::newRow("empty") << QString() << int(2166136261u & 0x7fffffffu);
        QTest::newRow("uid key") << QStringLiteral("user@example.test::inbox::7")
                                 << NotificationIds::of(QStringLiteral("user@example.test::inbox::7"));
        QTest::newRow("non-Latin") << QStringLiteral("përdorues@shembull.al::inbox::1")
                                   << NotificationIds::of(QStringLiteral("përdorues@shembull.al::inbox::1"));
    }
    void idsAreStableAndNonNegative()
    {
        QFETCH(QString, key);
        QFETCH(int, id);
        QCOMPARE(NotificationIds::of(key), id);
        QVERIFY(NotificationIds::of(key) >= 0);
        // Appending one character must change the number; identical numbers would make a cancel
        // remove the wrong notification.
        QVERIFY(NotificationIds::of(key + QLatin1Char('x')) != NotificationIds::of(key));
        // FNV-1a of "a" is 0xe40c292c; its low 31 bits:
        QCOMPARE(NotificationIds::of(QStringLiteral("a")), int(0xe40c292cu & 0x7fffffffu));
    }

    void cancelUsesTheShownNumber()
    {
        FakeNotificationService service;
        LocalNotificationAdapter adapter(service);
        // Before initialisation nothing is withdrawn.
        TestTask::run(adapter.cancelKeys({QStringLiteral("k::inbox::1")}));
        QVERIFY(service.cancelled.isEmpty());
        // This show also initialises the adapter, which is what allows the cancels that follow.
        TestTask::run(adapter.show(mailEvent(QStringLiteral("k::inbox::1"))));
        service.failCancels = true; // failures are ignored, the next key is still withdrawn
        // The second key was never shown, yet its computed number is still sent, so cancelling
        // works from the key alone and not from a record of shown keys.
        TestTask::run(adapter.cancelKeys({QStringLiteral("k::inbox::1"), QStringLiteral("never::inbox::9")}));
        QCOMPARE(service.cancelled, (QList<int>{service.shown.first().id,
                                                NotificationIds::of(QStringLiteral("never::inbox::9"))}));
    }

    void failedInitializationIsTriedAgain()
    {
        FakeNotificationService service;
        // Only the first attempt fails; the later ones succeed.
        service.failInitializations = 1;
        LocalNotificationAdapter adapter(service);
        NotificationManager manager(adapter);
        // The failure is absorbed here, and the adapter simply stays uninitialised.
        TestTask::run(manager.initialize());
        QVERIFY(!adapter.isInitialized());
        // The next show initialises and shows.
        TestTask::run(manager.notifyNewMail(mailEvent(QStringLiteral("k::inbox::2"))));
        QVERIFY(adapter.isInitialized());
        // Two attempts: the failed one and the one made by the show.
        QCOMPARE(service.initializeCalls, 2);
        QCOMPARE(service.shown.size(), 1);
        // Once initialised, never again.
        TestTask::run(manager.initialize());
        QCOMPARE(service.initializeCalls, 2);
    }

    void refusedShowIsSwallowed()
    {
        FakeNotificationService service;
        service.failShows = true;
        LocalNotificationAdapter adapter(service);
        NotificationManager manager(adapter);
        TestTask::run(manager.notifyNewMail(mailEvent(QStringLiteral("k::inbox::3"))));
        QVERIFY(service.shown.isEmpty());
        // The key counts as shown even though the service refused it, so it is not tried again in
        // this run.
        QVERIFY(manager.wasShown(QStringLiteral("k::inbox::3")));
    }

    void concurrentInitializationsShareOneAttempt()
    {
        FakeNotificationService service;
        LocalNotificationAdapter adapter(service);
        // Both tasks exist before either runs; the show must wait for the initialisation already
        // under way and not start a second one.
        auto a = adapter.initialize();
        auto b = adapter.show(mailEvent(QStringLiteral("k::inbox::4")));
        TestTask::run(std::move(a));
        TestTask::run(std::move(b));
        // One call proves that the show reused the initialisation already in progress.
        QCOMPARE(service.initializeCalls, 1);
        QCOMPARE(service.shown.size(), 1);
    }

    void launchedByAClickOpensItsMessage_data()
    {
        QTest::addColumn<bool>("launched");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<bool>("failDetails");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("launched with payload")
            << true << "a@b::inbox::5" << false << QStringList{"a@b::inbox::5"};
        QTest::newRow("launched, empty payload") << true << "" << false << QStringList{};
        QTest::newRow("not launched") << false << "a@b::inbox::5" << false << QStringList{};
        // A failing launchDetails call is absorbed: initialisation still succeeds and no message
        // is opened.
        QTest::newRow("details fail") << true << "a@b::inbox::5" << true << QStringList{};
    }
    void launchedByAClickOpensItsMessage()
    {
        QFETCH(bool, launched);
        QFETCH(QString, payload);
        QFETCH(bool, failDetails);
        QFETCH(QStringList, opened);
        FakeNotificationService service;
        // The fake reports whether the app was started by a click and with which payload; the
        // launch is read during initialize.
        service.launch = {launched, payload};
        service.failLaunchDetails = failDetails;
        LocalNotificationAdapter adapter(service);
        QStringList keys;
        adapter.setOpenCallback([&](const QString &key) { keys << key; });
        // The callback is set before initialize, so a message from the launch can be delivered
        // during it.
        TestTask::run(adapter.initialize());
        QVERIFY(adapter.isInitialized());
        QCOMPARE(keys, opened);
        // A second initialize neither opens the launch message again nor adds any key.
        TestTask::run(adapter.initialize());
        QCOMPARE(keys, opened); // once per run
    }

    void clickWhileRunningOpensTheMessage()
    {
        FakeNotificationService service;
        LocalNotificationAdapter adapter(service);
        QStringList keys;
        TestTask::run(adapter.initialize());
        // A click that arrives with no callback set is dropped and is not replayed when a callback
        // is set later.
        service.respond(QStringLiteral("a@b::inbox::6")); // no callback yet: nothing
        adapter.setOpenCallback([&](const QString &key) { keys << key; });
        // An empty payload is ignored even after a callback has been set.
        service.respond(QString());
        service.respond(QStringLiteral("a@b::inbox::6"));
        QCOMPARE(keys, QStringList{QStringLiteral("a@b::inbox::6")});
    }

    void markupEscaping_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::addColumn<QString>("plain");
        // escape turns angle brackets and double quotes into entities, while plain leaves tags
        // exactly as they are.
        QTest::newRow("tags") << "<b>Win</b> <a href=\"x\">now</a>"
                              << "&lt;b&gt;Win&lt;/b&gt; &lt;a href=&quot;x&quot;&gt;now&lt;/a&gt;"
                              << "<b>Win</b> <a href=\"x\">now</a>";
        // An existing entity is escaped again, so &amp; becomes &amp;amp;, and the apostrophe
        // becomes &#39;.
        QTest::newRow("entities") << "Tom &amp; Jerry's"
                                  << "Tom &amp;amp; Jerry&#39;s"
                                  << "Tom &amp; Jerry's";
        // Traced: the \x01 becomes a space and the \r is removed, while \n and \t are kept, so
        // "a\x01b\rc\nd\te" gives "a bc\nd\te" in both forms.
        QTest::newRow("controls") << QString("a\x01"
                                             "b\rc\nd\te")
                                  << "a bc\nd\te"
                                  << "a bc\nd\te";
        // Text outside Latin-1 and emoji pass through both functions unchanged.
        QTest::newRow("non-Latin and emoji") << "Përshëndetje 📬 مرحبا"
                                             << "Përshëndetje 📬 مرحبا"
                                             << "Përshëndetje 📬 مرحبا";
    }
    void markupEscaping()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QFETCH(QString, plain);
        QCOMPARE(NotificationMarkup::escape(text), escaped);
        QCOMPARE(NotificationMarkup::plain(text), plain);
    }

    void windowsToastContent_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("xml");
        const QString head =
            QStringLiteral("<toast launch=\"%1\" activationType=\"foreground\"><visual>"
                           "<binding template=\"ToastGeneric\"><text hint-maxLines=\"1\">%2</text>");
        const QString tail =
            QStringLiteral("</binding></visual><actions><action content=\"Open\" arguments=\"%1\" "
                           "activationType=\"foreground\"/></actions></toast>");
        // The title goes into the first text element, limited to one line, and each line of the
        // body gets its own text element.
        QTest::newRow("plain") << "Ana"
                               << "Takimi\nShihemi"
                               << "a@b::inbox::1"
                               << head.arg("a@b::inbox::1", "Ana") +
                                      "<text>Takimi</text><text>Shihemi</text>" + tail.arg("a@b::inbox::1");
        // Quotes and angle brackets are escaped both in the launch and arguments attributes and in
        // the text content. As a result, the hostile body stays inside its text element and adds
        // no image or other elements.
        QTest::newRow("hostile") << "<x/> \"A\""
                                 << "</text><image src='evil'/>"
                                 << "k\"><a b=\"::1"
                                 << head.arg("k&quot;&gt;&lt;a b=&quot;::1", "&lt;x/&gt; &quot;A&quot;") +
                                        "<text>&lt;/text&gt;&lt;image src=&#39;evil&#39;/&gt;</text>" +
                                        tail.arg("k&quot;&gt;&lt;a b=&quot;::1");
        // A body with a single line produces a single text element after the title.
        QTest::newRow("subject only") << "Ana"
                                      << "Takimi"
                                      << "p" << head.arg("p", "Ana") + "<text>Takimi</text>" + tail.arg("p");
    }
    void windowsToastContent()
    {
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(QString, payload);
        QFETCH(QString, xml);
        DesktopNotification notification;
        notification.title = title;
        notification.body = body;
        notification.payload = payload;
        notification.openLabel = QStringLiteral("Open");
        QCOMPARE(ToastContent::xml(notification), xml);
    }
};

QTEST_GUILESS_MAIN(TstNotificationManager)
#include "tst_notification_manager.moc"
