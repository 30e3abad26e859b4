// The mailbox's notification seam on the desktop over a recording notification service and an in-memory
// secure store, with a test clock: the user's choices read at show time (on/off, quiet hours, sound,
// preview, hidden previews), five of a batch, the tray's unread number and its preference, taps, and the
// push coordinator's serialised refreshes.
#include "fake_notification_service.h"

#include "foundation/localization.h"
#include "foundation/session_store.h"
#include "foundation/storage/account_mirror.h"
#include "mail/sync/preferences/sync_preferences_store.h"
#include "mailbox/notifications/desktop_mail_notifications.h"
#include "support/memory_secure_store.h"
#include "support/run_task.h"

#include <QTemporaryDir>

#include <QTest>
#include <algorithm>

Q_DECLARE_METATYPE(NotificationPreferences)

namespace {
StoredMailNotification stored(int uid)
{
    StoredMailNotification n;
    n.id = QStringLiteral("1::%1").arg(uid);
    n.accountEmail = QStringLiteral("user@example.test");
    n.sender = QStringLiteral("Sender %1").arg(uid);
    n.subject = QStringLiteral("Subject %1").arg(uid);
    n.preview = QStringLiteral("Preview %1").arg(uid);
    n.messageKey = QStringLiteral("user@example.test::inbox::%1").arg(uid);
    return n;
}

// Returns uids first to first + count - 1; batch(20, 1) holds only uid 20, and a count of zero or
// less gives an empty list.
QList<StoredMailNotification> batch(int first, int count)
{
    QList<StoredMailNotification> list;
    for (int uid = first; uid < first + count; ++uid)
        list << stored(uid);
    return list;
}
} // namespace

// Wires DesktopMailNotifications to the fake service, an in-memory secure store and a mirror under
// a temporary directory. The tests keep a raw pointer to the fake after ownership moves into the
// notifications object.
struct Harness {
    QTemporaryDir home;
    MemorySecureStore secure;
    AccountMirror mirror{[this] { return home.path(); }};
    SessionStore session{secure, mirror};
    FakeNotificationService *service = nullptr;
    // The clock reads this field at call time, so a test moves time by assigning to now before
    // showing a batch.
    QDateTime now = QDateTime(QDate(2026, 12, 17), QTime(12, 0));
    QList<int> unreadReports;
    std::unique_ptr<DesktopMailNotifications> notifications;

    Harness()
    {
        auto fake = std::make_unique<FakeNotificationService>();
        service = fake.get();
        DesktopMailNotifications::Parts parts;
        parts.service = std::move(fake);
        parts.apiBaseUrl = QStringLiteral("https://api.example.test/");
        parts.clock = [this] { return now; };
        // Collects every number sent to the tray in order, so tests can check both the values and
        // how many reports were made.
        parts.reportUnread = [this](int unread) { unreadReports << unread; };
        notifications = std::make_unique<DesktopMailNotifications>(session, std::move(parts));
    }
    // start and end are minutes after midnight; the leading empty arguments keep the other sync
    // preferences at their defaults.
    void quietHours(bool enabled, int start, int end)
    {
        SyncPreferencesStore store(secure);
        TestTask::run(store.save(SyncPreferences().copyWith({}, {}, {}, enabled, start, end)));
    }
};

class TstDesktopMailNotifications : public QObject {
    Q_OBJECT

private slots:
    void init() { AppText::use(QStringLiteral("en")); }

    void quietHoursHoldNotificationsBack_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<bool>("shown");
        // 1320 and 420 are 22:00 and 07:00 in minutes, so this window crosses midnight. The rows
        // show that the start minute is inside the window and the end minute is outside it.
        QTest::newRow("22-07 at 23:30") << true << 1320 << 420 << QTime(23, 30) << false;
        QTest::newRow("22-07 at 06:59") << true << 1320 << 420 << QTime(6, 59) << false;
        QTest::newRow("22-07 at 07:00") << true << 1320 << 420 << QTime(7, 0) << true;
        QTest::newRow("22-07 at 21:59") << true << 1320 << 420 << QTime(21, 59) << true;
        QTest::newRow("22-07 at 22:00") << true << 1320 << 420 << QTime(22, 0) << false;
        // 780 to 840 is 13:00 to 14:00, a window that stays within one day.
        QTest::newRow("13-14 at 13:15") << true << 780 << 840 << QTime(13, 15) << false;
        // When start equals end the window is empty, so nothing is held back.
        QTest::newRow("start equals end") << true << 600 << 600 << QTime(10, 0) << true;
        QTest::newRow("switched off") << false << 1320 << 420 << QTime(23, 30) << true;
    }
    void quietHoursHoldNotificationsBack()
    {
        QFETCH(bool, enabled);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QTime, time);
        QFETCH(bool, shown);
        Harness h;
        h.quietHours(enabled, start, end);
        h.now = QDateTime(QDate(2026, 3, 29), time);
        TestTask::run(h.notifications->showBatch(batch(1, 1)));
        QCOMPARE(h.service->shown.size(), shown ? 1 : 0);
    }

    void fiveOfABatchOncePerKey()
    {
        Harness h;
        // Twelve new messages give only five notifications, taken in the order of the batch.
        TestTask::run(h.notifications->showBatch(batch(1, 12)));
        QCOMPARE(h.service->shown.size(), 5);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(h.service->shown.at(i).payload, stored(i + 1).messageKey);
        // The same messages in a later batch are not shown again; new ones are.
        TestTask::run(h.notifications->showBatch(batch(1, 3) + batch(20, 1)));
        // Uids 1 to 3 were shown already and are skipped, so only uid 20 adds a sixth
        // notification.
        QCOMPARE(h.service->shown.size(), 6);
        QCOMPARE(h.service->shown.last().payload, stored(20).messageKey);
    }

    void preferencesReadAtShowTime_data()
    {
        QTest::addColumn<NotificationPreferences>("preferences");
        QTest::addColumn<bool>("hidePreview");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("sound");
        QTest::newRow("defaults") << NotificationPreferences() << false << 1 << "Sender 1"
                                  << "Subject 1\nPreview 1" << true;
        // The first argument of copyWith turns notifications off, so nothing is shown and the
        // expected title and body are never compared.
        QTest::newRow("switched off") << NotificationPreferences().copyWith(false) << false << 0 << ""
                                      << "" << true;
        // Without the preview the body is the subject alone, with no second line.
        QTest::newRow("no sound, no preview")
            << NotificationPreferences().copyWith({}, false, false) << false << 1 << "Sender 1"
            << "Subject 1" << false;
        // With previews hidden, the app's name and a generic line replace the sender, subject and
        // preview.
        QTest::newRow("previews hidden by the lock settings")
            << NotificationPreferences() << true << 1 << "Vontari Mail"
            << "New email" << true;
    }
    void preferencesReadAtShowTime()
    {
        QFETCH(NotificationPreferences, preferences);
        QFETCH(bool, hidePreview);
        QFETCH(int, count);
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(bool, sound);
        Harness h;
        // Shown once with the defaults, then the stored choices act on the next message.
        TestTask::run(h.notifications->showBatch(batch(1, 1)));
        TestTask::run(h.session.saveNotificationPreferences(preferences));
        TestTask::run(
            h.session.saveSecurityPreferences(SecurityPreferences().copyWith({}, {}, {}, {}, hidePreview)));
        h.service->shown.clear();
        StoredMailNotification next = stored(1);
        // A fresh message key, so the once-per-key rule does not suppress the second notification.
        next.messageKey = QStringLiteral("user@example.test::inbox::100");
        TestTask::run(h.notifications->showBatch({next}));
        QCOMPARE(h.service->shown.size(), count);
        if (count == 0)
            return;
        QCOMPARE(h.service->shown.first().title, title);
        QCOMPARE(h.service->shown.first().body, body);
        QCOMPARE(h.service->shown.first().sound, sound);
    }

    void trayNumberFollowsTheBadgePreference()
    {
        Harness h;
        // With the default preferences the tray receives the number unchanged.
        TestTask::run(h.notifications->reportUnread(4));
        TestTask::run(
            h.session.saveNotificationPreferences(NotificationPreferences().copyWith({}, {}, {}, false)));
        TestTask::run(h.notifications->reportUnread(5));
        QCOMPARE(h.unreadReports, (QList<int>{4, 0}));
        QCOMPARE(h.notifications->push().lastBadge(), 0); // reportUnread alone leaves the push badge
        // updateBadge sets the push badge right away, and its tray report arrives later, which is
        // why the next check waits with QTRY.
        h.notifications->updateBadge(7);
        QCOMPARE(h.notifications->push().lastBadge(), 7);
        QTRY_COMPARE(h.unreadReports.size(), 3);
        // The third report is still 0 because the badge preference stays off.
        QCOMPARE(h.unreadReports.last(), 0);
    }

    void quickUnreadChangesReportTheLatest()
    {
        Harness h;
        // All three tasks are created before any of them is run, so their reports may overlap.
        auto a = h.notifications->reportUnread(1);
        auto b = h.notifications->reportUnread(2);
        auto c = h.notifications->reportUnread(3);
        TestTask::run(std::move(a));
        TestTask::run(std::move(b));
        TestTask::run(std::move(c));
        // Reports never overtake each other: the tray ends with the latest number.
        QVERIFY(!h.unreadReports.isEmpty());
        QCOMPARE(h.unreadReports.last(), 3);
        // A sorted list shows that no earlier number arrived after a later one.
        QVERIFY(std::is_sorted(h.unreadReports.cbegin(), h.unreadReports.cend()));
    }

    void tapsAndDismissals()
    {
        Harness h;
        QStringList opened;
        // start initialises the adapter without waiting, hence the QTRY wait before any click is
        // simulated.
        h.notifications->start([&](const QString &key) { opened << key; });
        QTRY_VERIFY(h.notifications->adapter().isInitialized());
        TestTask::run(h.notifications->showBatch(batch(1, 2)));
        // A click on the second notification hands its payload to the open callback.
        h.service->respond(stored(2).messageKey);
        QCOMPARE(opened, QStringList{stored(2).messageKey});
        h.notifications->dismiss({stored(1).messageKey});
        // The cancel runs later, so the test waits until it arrives; it must use the same id that
        // the first notification was shown under.
        QTRY_COMPARE(h.service->cancelled, QList<int>{h.service->shown.first().id});
    }

    void failingServiceLosesNoMail()
    {
        Harness h;
        // Enough failures that every initialisation attempt in this test throws.
        h.service->failInitializations = 100;
        TestTask::run(h.notifications->showBatch(batch(1, 3)));
        // Nothing was shown, and the batch still finished without an error escaping.
        QVERIFY(h.service->shown.isEmpty());
        QCOMPARE(h.service->initializeCalls, 3); // each show tries once more, quietly
    }

    void pushRefreshesRunOneAfterAnother()
    {
        // The doubled trailing slash in the base URL is stripped off completely, as the next check
        // shows.
        ServerPushCoordinator push(QStringLiteral("https://api.example.test//"), nullptr);
        QCOMPARE(push.registration().baseUrl(), QStringLiteral("https://api.example.test"));
        QVERIFY(!push.isRefreshing());
        QList<int> order;
        auto step = [&](int n, bool force) -> QCoro::Task<void> {
            co_await push.refresh(force);
            order << n;
        };
        // The second refresh is forced, and the recorded order shows it still waits for the first
        // one and does not jump ahead.
        auto first = step(1, false);
        auto second = step(2, true);
        auto third = step(3, false);
        TestTask::run(std::move(first));
        TestTask::run(std::move(second));
        TestTask::run(std::move(third));
        QCOMPARE(order, (QList<int>{1, 2, 3}));
        // One registration step for each of the three refreshes, forced or not.
        QCOMPARE(push.registration().steps(), 3);
        QVERIFY(!push.isRefreshing());
        bool opened = false;
        push.start([&](const QVariantMap &) { opened = true; });
        // With the constructor's second argument null, start leaves the subscription count at
        // zero.
        QCOMPARE(push.subscriptionCount(), 0);
        push.dispose();
        // Disposing never called the open callback.
        QVERIFY(!opened);
    }
};

QTEST_GUILESS_MAIN(TstDesktopMailNotifications)
#include "tst_desktop_mail_notifications.moc"
