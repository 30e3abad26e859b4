// The Scheduled screen as a user meets it: ScheduledPage offscreen over its view model and the real secure
// store (gnome-keyring on a private session bus), driven by objectName: the rows and their states, cancel
// with its confirmation, reschedule with its refusals, open, and a stored list that cannot be read.
// Screenshots in both languages go to build/screenshots.
#include "features/scheduled/scheduled_view_model.h"
#include "foundation/keychain_secure_store.h"
#include "foundation/localization.h"
#include "mailbox/compose/compose_pro_store.h"
#include "support/keyring_fixture.h"
#include "support/page_host.h"
#include "support/run_task.h"
#include "support/test_env.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

using TestTask::run;

namespace {

// The secure-store key the scheduled list lives under; init() removes it so each test starts with
// no list.
const QString kKey = QString::fromLatin1(ComposeProStore::kScheduledKey);
// A fixed clock that every send time below is set relative to, so the expected state lines and
// snacks do not depend on the real time.
const QDateTime kNow(QDate(2026, 12, 24), QTime(9, 0), Qt::LocalTime);

// Every message shares the same account, recipient and body. sendAt may be absent to model an
// unreadable time.
ScheduledMessage message(const QString &id, const QString &subject, std::optional<QDateTime> sendAt)
{
    ScheduledMessage m;
    m.id = id;
    m.accountEmail = QStringLiteral("ana@vontari.test");
    m.to = QStringLiteral("Besa Krasniqi <besa@vontari.test>");
    m.subject = subject;
    m.body = QStringLiteral("Hi");
    m.sendAt = sendAt;
    return m;
}

// The four states a row can show, in stored order: waiting, failing, held after an interrupted send, and
// an unreadable send time.
QList<ScheduledMessage> fourStates()
{
    // Due ten minutes ago after two failures, with the next try two minutes after the clock. Its
    // state line shows that retry time and the missing-account reason.
    ScheduledMessage failing =
        message(QStringLiteral("2"), QStringLiteral("Raporti mujor"), kNow.addSecs(-600));
    failing.failures = 2;
    failing.retryAt = kNow.addSecs(120);
    failing.failure = QString::fromLatin1(ScheduledMessage::kAccountMissing);
    // Due a minute ago and marked interrupted, so it is held rather than sent again.
    ScheduledMessage held =
        message(QStringLiteral("3"), QStringLiteral("Invoice 2026-118"), kNow.addSecs(-60));
    held.interrupted = true;
    // No send time and an empty subject: its row shows the raw "tomorrow-ish" text and the
    // no-subject placeholder.
    ScheduledMessage unreadable = message(QStringLiteral("4"), QString(), std::nullopt);
    unreadable.unreadableSendAt = QStringLiteral("tomorrow-ish");
    // Stored as waiting, failing, held, unreadable. On screen they come as held, unreadable,
    // failing and then waiting, as the expected state lines in rowsShowTheirStates_data show.
    return {message(QStringLiteral("1"), QStringLiteral("Team lunch"), kNow.addDays(1)), failing, held,
            unreadable};
}

// One Scheduled screen in its own window.
struct Screen {
    ScheduledViewModel model;
    PageHost page{QStringLiteral("scheduled")};

    // The language and the fixed clock are set before the page is shown and the store is
    // connected, so the first load is already formatted against kNow. If showing fails, the store
    // is never connected and tests find no root.
    Screen(SecureStore &store, bool albanian)
    {
        AppText::use(albanian ? QStringLiteral("sq") : QStringLiteral("en"));
        model.setClock([] { return kNow; });
        if (!page.show(QStringLiteral("features/scheduled/ScheduledPage.qml"), &model, QSize(900, 640),
                       albanian))
            return;
        // The spy is created before setSecureStore so a settled signal raised during that call is
        // still caught. The wait allows up to 30 seconds for the keyring read.
        QSignalSpy settled(&model, &ScheduledViewModel::settled);
        model.setSecureStore(&store);
        settled.wait(30000);
    }
    // Restores English so an Albanian screen does not change the language for the tests after it.
    ~Screen() { AppText::use(QStringLiteral("en")); }

    // Rows are found by objectName "scheduledRow" plus their screen index.
    QQuickItem *row(int index) const { return page.find(QStringLiteral("scheduledRow%1").arg(index)); }
    // Only an enabled control takes a click.
    bool click(QQuickItem *item) { return item && item->isEnabled() && page.click(item); }
    // Flushes deferred deletions first, so an item from a dialog that has just closed is not
    // found. It then waits up to 5 seconds for the named item to be shown before clicking it.
    bool click(const QString &name)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!QTest::qWaitFor([&] { return page.shown(name); }, 5000))
            return false;
        return click(page.find(name));
    }
    // Looks the control up only inside the given row, since every row has controls with the same
    // names.
    bool clickInRow(int index, const QString &name)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QQuickItem *r = row(index);
        return r && click(page.find(name, r));
    }
    // The spy exists before the action runs. The result is true only if the model settles within
    // 30 seconds, so store changes have finished before the caller reads the store.
    template <typename Action> bool settle(Action action)
    {
        QSignalSpy settled(&model, &ScheduledViewModel::settled);
        action();
        return settled.wait(30000);
    }
};

} // namespace

class TestScheduledScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<KeyringFixture> m_keyring;
    // A secure store over the private keyring that initTestCase starts; seed, stored and init all
    // go through it.
    KeychainSecureStore m_secure;

    // Adds the messages one at a time in order, waiting for each write.
    void seed(const QList<ScheduledMessage> &messages)
    {
        ComposeProStore store(m_secure);
        for (const ScheduledMessage &m : messages)
            run(store.addScheduled(m));
    }
    // Reads the list back through a fresh ComposeProStore, so the test sees what is stored rather
    // than the model's copy.
    QList<ScheduledMessage> stored() { return run(ComposeProStore(m_secure).readScheduled()); }

private Q_SLOTS:
    void initTestCase()
    {
        // The secret service must be running for m_secure to have a backend; a failure stops the
        // whole run with the fixture's error.
        m_keyring = std::make_unique<KeyringFixture>(KeyringFixture::Mode::withSecretService);
        QVERIFY2(m_keyring->start(), qPrintable(m_keyring->error()));
    }
    void init() { run(m_secure.remove(kKey)); }
    void cleanupTestCase() { m_keyring.reset(); }

    // Every state in its words; messages that need the user come first.
    void rowsShowTheirStates_data()
    {
        QTest::addColumn<bool>("albanian");
        QTest::addColumn<QString>("empty");
        QTest::addColumn<QStringList>("states"); // the state lines, rows in screen order
        // The expected lines in screen order: held, unreadable, failing and then the waiting row,
        // which shows no state line.
        QTest::newRow("en")
            << false << "No scheduled emails"
            << QStringList{"Sending was interrupted and it may have gone out. Look in Sent, then "
                           "reschedule or cancel it.",
                           "The send time could not be read. Choose a new time or cancel it.",
                           "Not sent yet: the sending account is no longer signed in. Next try: 24 Dec "
                           "2026, 09:02.",
                           ""};
        QTest::newRow("sq") << true << "Nuk ka email-e të planifikuara"
                            << QStringList{
                                   "Dërgimi u ndërpre dhe mund të jetë dërguar. Shiko te Sent, pastaj "
                                   "riplanifikoje ose anuloje.",
                                   "Ora e dërgimit nuk u lexua. Zgjidh një orë të re ose anuloje.",
                                   "Ende i padërguar: llogaria dërguese nuk është më e identifikuar. Prova "
                                   "tjetër: 24 dhj 2026, 09:02.",
                                   ""};
    }
    void rowsShowTheirStates()
    {
        QFETCH(bool, albanian);
        QFETCH(QString, empty);
        QFETCH(QStringList, states);
        const QString language = albanian ? QStringLiteral("sq") : QStringLiteral("en");
        {
            Screen screen(m_secure, albanian);
            QVERIFY(screen.page.root);
            QCOMPARE(screen.page.text(QStringLiteral("scheduledEmptyText")), empty);
            screen.page.shoot(QStringLiteral("empty-") + language);
        }
        seed(fourStates());
        Screen screen(m_secure, albanian);
        QVERIFY(screen.page.root);
        // Waits until the fourth row exists, which means the whole seeded list has loaded.
        QTRY_VERIFY(screen.row(3));
        for (int i = 0; i < states.size(); ++i) {
            QQuickItem *row = screen.row(i);
            QVERIFY(row);
            // A row without a state item counts as empty text, which is what the waiting row
            // expects.
            const QString state = screen.page.find(QStringLiteral("scheduledRowState"), row)
                                      ? screen.page.text(QStringLiteral("scheduledRowState"), row)
                                      : QString();
            QCOMPARE(state, states.at(i));
        }
        QCOMPARE(screen.page.text(QStringLiteral("scheduledRowSubject"), screen.row(1)),
                 albanian ? QStringLiteral("(Pa subjekt)") : QStringLiteral("(No subject)"));
        QCOMPARE(screen.page.text(QStringLiteral("scheduledRowWhen"), screen.row(1)),
                 QStringLiteral("tomorrow-ish"));
        screen.page.shoot(QStringLiteral("list-") + language);
    }

    // Cancel asks first; Keep keeps the message, confirming removes it from the store.
    void cancelAsksFirst_data()
    {
        QTest::addColumn<bool>("albanian");
        QTest::addColumn<QString>("question");
        QTest::newRow("en") << false << "“Team lunch” will not be sent, and it is removed from this device.";
        QTest::newRow("sq") << true << "“Team lunch” nuk do të dërgohet dhe hiqet nga kjo pajisje.";
    }
    void cancelAsksFirst()
    {
        QFETCH(bool, albanian);
        QFETCH(QString, question);
        seed({message(QStringLiteral("1"), QStringLiteral("Team lunch"), kNow.addDays(1))});
        Screen screen(m_secure, albanian);
        QTRY_VERIFY(screen.row(0));
        QVERIFY(screen.clickInRow(0, QStringLiteral("scheduledRowCancel")));
        QTRY_COMPARE(screen.page.text(QStringLiteral("cancelScheduledText")), question);
        screen.page.shoot(QStringLiteral("cancel-") +
                          (albanian ? QStringLiteral("sq") : QStringLiteral("en")));
        // Keep closes the question without touching the store, so the message is still there.
        QVERIFY(screen.click(QStringLiteral("cancelScheduledKeep")));
        QCOMPARE(stored().size(), 1);

        QVERIFY(screen.clickInRow(0, QStringLiteral("scheduledRowCancel")));
        // The confirm click runs inside settle because the removal finishes asynchronously; the
        // store is checked only after the model settles.
        QVERIFY(screen.settle([&] { QVERIFY(screen.click(QStringLiteral("cancelScheduledConfirm"))); }));
        QVERIFY(stored().isEmpty());
        QTRY_VERIFY(screen.page.find(QStringLiteral("scheduledEmptyText")));
    }

    // A new time must be in the future and a real date; a held message rescheduled starts afresh.
    void reschedule_data()
    {
        QTest::addColumn<QList<int>>("when"); // year, month, day, hour, minute
        QTest::addColumn<QString>("snack");
        QTest::addColumn<bool>("changed");
        // One minute before the clock is refused.
        QTest::newRow("in the past") << QList<int>{2026, 12, 24, 8, 59} << "Choose a future time." << false;
        // Exactly the clock's time is refused as well, so "future" means strictly later.
        QTest::newRow("now") << QList<int>{2026, 12, 24, 9, 0} << "Choose a future time." << false;
        // The pickers can form a day the month lacks; it is refused with its own message rather
        // than rolled over into the next month.
        QTest::newRow("no such date")
            << QList<int>{2027, 2, 30, 10, 0} << "That date does not exist." << false;
        QTest::newRow("tomorrow") << QList<int>{2026, 12, 25, 7, 5} << "Will be sent 25 Dec 2026, 07:05"
                                  << true;
    }
    // The rescheduled message is a held one, so a successful change must also clear its
    // interrupted mark.
    void reschedule()
    {
        QFETCH(QList<int>, when);
        QFETCH(QString, snack);
        QFETCH(bool, changed);
        ScheduledMessage held = message(QStringLiteral("1"), QStringLiteral("Invoice"), kNow.addSecs(-60));
        held.interrupted = true;
        seed({held});
        Screen screen(m_secure, false);
        QTRY_VERIFY(screen.row(0));
        QVERIFY(screen.clickInRow(0, QStringLiteral("scheduledRowReschedule")));
        QTRY_VERIFY(screen.page.find(QStringLiteral("rescheduleYear")));
        // The pickers start an hour from now.
        QCOMPARE(screen.page.find(QStringLiteral("rescheduleHour"))->property("value").toInt(), 10);
        const QStringList boxes{"rescheduleYear", "rescheduleMonth", "rescheduleDay", "rescheduleHour",
                                "rescheduleMinute"};
        // The pickers are set through their value property, in the column order year, month, day,
        // hour, minute.
        for (int i = 0; i < boxes.size(); ++i)
            screen.page.find(boxes.at(i))->setProperty("value", when.at(i));
        if (when == QList<int>{2026, 12, 25, 7, 5})
            screen.page.shoot(QStringLiteral("reschedule-en"));
        QSignalSpy snacks(&screen.model, &ScheduledViewModel::snack);
        QVERIFY(screen.click(QStringLiteral("rescheduleConfirm")));
        // Each attempt, refused or accepted, produces exactly one snack.
        QTRY_COMPARE(snacks.size(), 1);
        QCOMPARE(snacks.first().first().toString(), snack);
        // value(0) gives a default-constructed message if the list were empty, so the comparisons
        // fail rather than crash.
        const ScheduledMessage after = stored().value(0);
        if (changed) {
            QCOMPARE(after.sendAt, QDateTime(QDate(2026, 12, 25), QTime(7, 5), Qt::LocalTime));
            QVERIFY(!after.interrupted);
            QVERIFY(!after.needsAttention());
        } else {
            // A refused time leaves the stored message equal to the seeded one, interrupted mark
            // included.
            QCOMPARE(after, held);
        }
    }

    // Open names the message to whoever opens the compose screen; a message being sent offers nothing to
    // change.
    void openAndSending()
    {
        // sendingSince marks it as being sent. Being due five seconds ago, it sorts before the
        // lunch message due a day later.
        ScheduledMessage sending =
            message(QStringLiteral("2"), QStringLiteral("Now going"), kNow.addSecs(-5));
        sending.sendingSince = kNow;
        seed({message(QStringLiteral("1"), QStringLiteral("Team lunch"), kNow.addDays(1)), sending});
        Screen screen(m_secure, false);
        QTRY_VERIFY(screen.row(1));
        QSignalSpy opened(&screen.model, &ScheduledViewModel::openRequested);
        // Row 1 is the lunch message, so opening it emits its id "1".
        QVERIFY(screen.clickInRow(1, QStringLiteral("scheduledRowOpen")));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().first().toString(), QStringLiteral("1"));
        // Due earlier, it comes first.
        QCOMPARE(screen.page.text(QStringLiteral("scheduledRowState"), screen.row(0)),
                 QStringLiteral("Sending…"));
        QVERIFY(!screen.page.find(QStringLiteral("scheduledRowCancel"), screen.row(0))->isEnabled());
        // Even asked directly, a message being sent is not cancelled.
        QSignalSpy snacks(&screen.model, &ScheduledViewModel::snack);
        // Calls the model directly, past the disabled button, to show that the refusal lives in
        // the model too.
        QVERIFY(screen.settle([&] { screen.model.cancel(QStringLiteral("2")); }));
        QCOMPARE(snacks.first().first().toString(), QStringLiteral("This email is being sent right now."));
        // Both messages are still stored after the refused cancel.
        QCOMPARE(stored().size(), 2);
    }

    // A stored list that cannot be read in full: the screen says a copy was kept.
    void unreadableListIsNoticed()
    {
        // A stored array with one readable entry and a bare 7 that is not a message: the readable
        // entry still becomes row 0, and the notice appears.
        run(m_secure.write(
            kKey, QStringLiteral(R"([{"id":"1","subject":"Kept","sendAt":"2026-12-25T10:00:00"},7])")));
        Screen screen(m_secure, true);
        QTRY_VERIFY(screen.row(0));
        QCOMPARE(screen.page.text(QStringLiteral("scheduledNoticeText")),
                 QStringLiteral(
                     "Disa email-e të planifikuara nuk u lexuan. Një kopje e tyre u ruajt në këtë pajisje."));
        screen.page.shoot(QStringLiteral("notice-sq"));
    }
};

QTEST_MAIN(TestScheduledScreen)
#include "tst_scheduled_screen.moc"
