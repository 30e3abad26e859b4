// The compose screen's view model sending over the demo provider: the undo window (an undone message never
// reaches the SMTP server), what a sent message carries and where it is recorded, a suggestion taken from
// the address book as a sendable address, a refused send that keeps everything, a bookkeeping failure after
// the server took the message (a warning, never a second send), and scheduling with its refusals.
#include "compose_fixture.h"

#include "mailbox/compose/compose_pro_store.h"
#include "mailbox/contacts/contact_store.h"

#include <QDateTime>
#include <QUrl>

using Outcome = ComposeViewModel::Outcome;
using TestTask::run;

// Every test opens a new view model, but the fixture is started only once for the whole class.
// Because of that, init must empty the secure store's injected failures and stored values, or a
// failing key set by one test would still fail writes in the next.
class TstComposeSending : public QObject {
    Q_OBJECT

    ComposeFixture f;
    // Serial for unique(); it is incremented before use, so the first subject built in a run ends
    // in -1.
    int m_serial = 0;
    // Appends the process id and the next serial so a search by subject matches only this call's
    // message, even when other runs have left mail on the same server; with process id 4242,
    // unique("control") gives "control 4242-1" on the first call and "... 4242-2" on the next.
    QString unique(const QString &what)
    {
        return what + QStringLiteral(" %1-%2").arg(QCoreApplication::applicationPid()).arg(++m_serial);
    }

private slots:
    // If start fails, QVERIFY2 aborts before any test runs and shows the fixture's own error text,
    // since no test can work without it.
    void initTestCase()
    {
        QString error;
        QVERIFY2(f.start(&error), qPrintable(error));
    }
    // Runs before every test function and every data row, so rows of one data-driven test also
    // start from an empty secure store.
    void init()
    {
        f.secure.failingWrites.clear();
        f.secure.values.clear();
    }

    // Send opens the undo window with its countdown; when it runs out the message goes, is filed in Sent,
    // carries the signature once, and its recipients are remembered; the draft on this device goes.
    void sendAfterTheUndoWindow()
    {
        // The signature and a stale draft for the same account are stored before the screen opens.
        // The draft is what makes the status read restored, and the final check that it is gone
        // shows that a completed send deletes it.
        run(f.store.saveSignature(f.demo().email, QStringLiteral("Demo Signature")));
        run(f.store.saveComposeDraft({f.demo().email,
                                      QStringLiteral("old@example.org"),
                                      {},
                                      {},
                                      QStringLiteral("old"),
                                      QStringLiteral("old"),
                                      QDateTime::currentDateTime()}));
        // A 1500 ms window is shown as "2 seconds" because the countdown rounds a part second up.
        auto vm = f.open(f.setup(ComposeMode::newMessage, f.demo()), std::chrono::milliseconds(1500));
        QCOMPARE(vm->draftStatus(), ComposeDraftStatus::restored);
        const QString subject = unique(QStringLiteral("Raporti i javës"));
        vm->setTo(f.demo().email);
        vm->setSubject(subject);
        // The typed body already ends with the signature text, so finding it exactly once in the
        // delivered body shows that sending does not append the signature a second time.
        vm->setBody(QStringLiteral("Përshëndetje,\nja raporti.\n\nDemo Signature\n"));
        QSignalSpy finished(vm.get(), &ComposeViewModel::finished);
        vm->send();
        // Straight after send, sending and undoOpen are both true: the message is held in the
        // window and nothing has gone yet.
        QVERIFY(vm->sending());
        QVERIFY(vm->undoOpen());
        QCOMPARE(vm->undoText(), QStringLiteral("Sending in 2 seconds..."));
        // The finished signal carries the outcome first and the user-facing message second;
        // waitFinished returns the outcome.
        QCOMPARE(ComposeFixture::waitFinished(finished), Outcome::sent);
        QCOMPARE(finished.first().at(1).toString(), QStringLiteral("Email sent."));

        QList<MailSearchHit> hits;
        // The message goes to the sender's own address so it can be found in that inbox. The
        // assignment inside the condition keeps the last non-empty result for the fetch below, and
        // delivery gets up to 30 s.
        QTRY_VERIFY_WITH_TIMEOUT(!(hits = f.find(f.demo(), f.demoMailbox.inbox, subject)).isEmpty(), 30000);
        const MailMessageItem whole =
            run(f.imap.fetchFullMessage(f.demo(), f.demoMailbox.inbox, hits.first().message), 60000);
        QCOMPARE(whole.subject(), subject);
        QCOMPARE(whole.bodyText().count(QStringLiteral("Demo Signature")), 1);
        // value_or turns a missing HTML part into an empty string, so a message without HTML fails
        // here instead of throwing.
        QVERIFY(whole.bodyHtml().value_or(QString()).contains(QStringLiteral("ja raporti.")));
        // The Sent folder is picked by its isSent flag rather than by name, and exactly one copy
        // is required there.
        QCOMPARE(f.find(f.demo(), ComposeFixture::folderOf(f.demoMailbox, &MailFolderItem::isSent), subject)
                     .size(),
                 1);
        QVERIFY(run(f.store.readRecentRecipients()).contains(f.demo().email));
        QVERIFY(!run(f.store.readComposeDraft(f.demo().email)).has_value());
    }

    // Undo within the window: nothing reaches the server, and the controls come back. A message sent
    // afterwards from the same screen arrives alone.
    void undoSendsNothing()
    {
        // A 60 s window leaves no chance for the timer to fire before undoSend, so the undo cannot
        // race the send.
        auto vm = f.open(f.setup(ComposeMode::newMessage, f.drita()), std::chrono::milliseconds(60000));
        const QString undone = unique(QStringLiteral("undone"));
        vm->setTo(QStringLiteral("someone@example.org"));
        vm->setSubject(undone);
        vm->setBody(QStringLiteral("This one is taken back."));
        QSignalSpy finished(vm.get(), &ComposeViewModel::finished);
        vm->send();
        QVERIFY(vm->undoOpen());
        vm->undoSend();
        QVERIFY(!vm->undoOpen());
        QVERIFY(!vm->sending());
        // An undone send emits no finished signal, so the screen stays open with what was typed.
        QVERIFY(finished.isEmpty());

        const QString control = unique(QStringLiteral("control"));
        vm->setSubject(control);
        // The second send reuses the recipient and body already on the screen; only the subject
        // changes, and the window is shortened so the test does not wait a minute.
        vm->setUndoDuration(std::chrono::milliseconds(100));
        vm->send();
        QCOMPARE(ComposeFixture::waitFinished(finished), Outcome::sent);
        QTRY_COMPARE_WITH_TIMEOUT(f.outboxHolding(control), 1, 30000);
        // This is checked only after the control message has been counted, so a zero here cannot
        // simply mean the undone message was slow to arrive.
        QCOMPARE(f.outboxHolding(undone), 0);
    }

    // A suggestion is put in as "Name <address>" and the message goes to the address.
    void suggestionIsSendable()
    {
        MailContact drita;
        drita.email = f.drita().email;
        // The display name holds a comma. The suggestion's "Name <address>" text must still come
        // through as one valid recipient, which the empty toError after send confirms.
        drita.displayName = QStringLiteral("Drita Çela, Vontari");
        // The contact is written into the same secure store the view model reads its suggestions
        // from.
        run(ContactStore(f.secure).saveAll({drita}));
        auto vm = f.open(f.setup(ComposeMode::newMessage, f.demo()), std::chrono::milliseconds(100));
        // Only the piece after the last "; " is used as the query, so "dri" is what gets matched.
        const QVariantList suggestions = vm->suggestions(QStringLiteral("ana@example.org; dri"));
        QVERIFY(!suggestions.isEmpty());
        const QString label = suggestions.first().toMap().value(QStringLiteral("label")).toString();
        QVERIFY2(label.contains(QStringLiteral("<") + f.drita().email + QStringLiteral(">")),
                 qPrintable(label));
        vm->setTo(vm->applySuggestion(QStringLiteral("ana@example.org; dri"), label));
        QVERIFY2(vm->to().startsWith(QStringLiteral("ana@example.org; ")), qPrintable(vm->to()));
        const QString subject = unique(QStringLiteral("Suggested"));
        vm->setSubject(subject);
        vm->setBody(QStringLiteral("Hello"));
        QSignalSpy finished(vm.get(), &ComposeViewModel::finished);
        vm->send();
        QCOMPARE(vm->toError(), QString());
        QCOMPARE(ComposeFixture::waitFinished(finished), Outcome::sent);
        // The suggestion resolves to the other account's address, so the message must arrive in
        // that account's inbox.
        QTRY_VERIFY_WITH_TIMEOUT(!f.find(f.drita(), f.dritaMailbox.inbox, subject).isEmpty(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(f.outboxHolding(subject), 1, 30000);
    }

    // A send the server refuses keeps the screen open with everything as typed and says why.
    void refusedSendKeepsEverything()
    {
        // The wrong password makes the server refuse the send. The 50 ms window lets that attempt
        // start almost at once.
        auto vm = f.open(f.setup(ComposeMode::newMessage, f.withWrongPassword(f.demo())),
                         std::chrono::milliseconds(50));
        vm->setTo(f.drita().email);
        vm->setSubject(QStringLiteral("Refused"));
        vm->setBody(QStringLiteral("Kept"));
        QSignalSpy finished(vm.get(), &ComposeViewModel::finished);
        QSignalSpy state(vm.get(), &ComposeViewModel::stateChanged);
        vm->send();
        // Up to 60 s is allowed for the refused login to end the sending state.
        QTRY_VERIFY_WITH_TIMEOUT(!vm->sending(), 60000);
        QVERIFY2(vm->sendError().startsWith(QStringLiteral("Sending failed: ")), qPrintable(vm->sendError()));
        // No finished signal means the screen stays open, and the subject and body checks below
        // show nothing was cleared.
        QVERIFY(finished.isEmpty());
        QCOMPARE(vm->subject(), QStringLiteral("Refused"));
        QCOMPARE(vm->body(), QStringLiteral("Kept"));
    }

    // Once the server took the message, a failure to record it on this device is a warning with the
    // screen closing: the user is never asked to send again.
    void bookkeepingFailureIsAWarning()
    {
        // Only writes to the recent-recipients key fail. The SMTP send itself is untouched, so the
        // failure comes after the server has accepted the message.
        f.secure.failingWrites << QStringLiteral("recent_recipients_v1");
        auto vm = f.open(f.setup(ComposeMode::newMessage, f.demo()), std::chrono::milliseconds(50));
        const QString subject = unique(QStringLiteral("Recorded?"));
        vm->setTo(f.demo().email);
        vm->setSubject(subject);
        vm->setBody(QStringLiteral("Body"));
        QSignalSpy finished(vm.get(), &ComposeViewModel::finished);
        vm->send();
        // The outcome is still sent, not a failure; only the message text changes, to a warning.
        QCOMPARE(ComposeFixture::waitFinished(finished), Outcome::sent);
        QVERIFY2(finished.first().at(1).toString().startsWith(QStringLiteral("The email was sent, but")),
                 qPrintable(finished.first().at(1).toString()));
        // Exactly one copy in the inbox shows the bookkeeping failure did not cause a second send.
        QTRY_COMPARE_WITH_TIMEOUT(f.find(f.demo(), f.demoMailbox.inbox, subject).size(), 1, 30000);
    }

    // The checks before sending: refusals and questions come before the undo window.
    void checksBeforeSending_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("toError");
        QTest::addColumn<bool>("asks");
        QTest::newRow("no recipient") << ""
                                      << "s"
                                      << "b"
                                      << "Enter at least one recipient." << false;
        // When one piece of a list is invalid, the error names that exact piece, not the whole
        // field.
        QTest::newRow("invalid piece") << "a@b.c; x@nodot"
                                       << "s"
                                       << "b"
                                       << "Invalid address: x@nodot" << false;
        // A subject of only spaces counts as blank: there is no refusal text, only a confirmation
        // question.
        QTest::newRow("blank subject asks") << "a@b.c"
                                            << "  "
                                            << "b"
                                            << "" << true;
        QTest::newRow("nothing written asks") << "a@b.c"
                                              << "s"
                                              << ""
                                              << "" << true;
    }
    void checksBeforeSending()
    {
        QFETCH(QString, to);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        // The long window keeps the undo window open after sendAnyway, so it can be checked and
        // then undone without a real send.
        auto vm = f.open(f.setup(ComposeMode::newMessage, f.drita()), std::chrono::milliseconds(60000));
        vm->setTo(to);
        vm->setSubject(subject);
        vm->setBody(body);
        QSignalSpy confirm(vm.get(), &ComposeViewModel::confirmSend);
        vm->send();
        QTEST(vm->toError(), "toError");
        QTEST(!confirm.isEmpty(), "asks");
        QVERIFY(!vm->undoOpen());
        QVERIFY(!vm->sending());
        // Only rows that asked continue: sendAnyway skips the question and opens the window, and
        // undoSend then stops the message before it can leave.
        if (!confirm.isEmpty()) {
            vm->sendAnyway();
            QVERIFY(vm->undoOpen());
            vm->undoSend();
        }
    }

    // Scheduling: refused for a bad recipient, with attachments or for a past time; otherwise stored for the
    // chosen minute with both bodies, and the screen closes.
    void schedule_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("attach");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<bool>("stored");
        QTest::newRow("future") << "a@b.c" << false << 90 << "" << true;
        QTest::newRow("past") << "a@b.c" << false << -5 << "Choose a future time." << false;
        QTest::newRow("attachments")
            << "a@b.c" << true << 90
            << "Scheduled emails cannot carry attachments yet. Send it now or remove the attachments."
            << false;
        // A bad recipient is refused without a snack, and nothing is stored or finished.
        QTest::newRow("bad recipient") << "nobody" << false << 90 << "" << false;
    }
    void schedule()
    {
        QFETCH(QString, to);
        QFETCH(bool, attach);
        QFETCH(int, minutes);
        QFETCH(bool, stored);
        auto vm = f.open(f.setup(ComposeMode::newMessage, f.drita()));
        vm->setTo(to);
        vm->setSubject(QStringLiteral("Later"));
        // The angle brackets in the body let the test check that the stored HTML escapes them
        // while the plain body keeps them as typed.
        vm->setBody(QStringLiteral("Scheduled <text>"));
        if (attach) {
            // The file is created under the fixture's data directory. Adding it is asynchronous,
            // so the test waits for attachmentsChanged before scheduling.
            QFile file(f.data.filePath(QStringLiteral("notes.txt")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("notes");
            file.close();
            QSignalSpy attached(vm.get(), &ComposeViewModel::attachmentsChanged);
            vm->addFiles({QUrl::fromLocalFile(file.fileName())});
            QVERIFY(attached.wait(10000));
        }
        QSignalSpy snacks(vm.get(), &ComposeViewModel::snack);
        QSignalSpy finished(vm.get(), &ComposeViewModel::finished);
        // The offset is given in seconds: 90 minutes becomes 5400 s, and -5 minutes becomes 300 s
        // in the past.
        const QDateTime when = QDateTime::currentDateTime().addSecs(minutes * 60);
        run(vm->scheduleSendTask(when));
        QFETCH(QString, snack);
        // Takes the first argument of the first snack, or an empty string when no snack came, so
        // rows expecting silence compare "" with "".
        QCOMPARE(snacks.isEmpty() ? QString() : snacks.first().first().toString(), snack);
        const QList<ScheduledMessage> list = run(ComposeProStore(f.secure).readScheduled());
        QCOMPARE(list.size(), stored ? 1 : 0);
        // finished is emitted exactly when something was stored, so a refused schedule leaves the
        // screen open.
        QCOMPARE(!finished.isEmpty(), stored);
        if (!stored)
            return;
        QCOMPARE(finished.first().first().value<Outcome>(), Outcome::scheduled);
        QCOMPARE(list.first().accountEmail, f.drita().email);
        QCOMPARE(list.first().to, to);
        QVERIFY(list.first().sendAt);
        // The stored time is cut down to the whole minute, not rounded: a time chosen at 14:37:42
        // is stored as 14:37:00. Rounding up would change the minute and fail the next check.
        QCOMPARE(list.first().sendAt->time().second(), 0);
        QCOMPARE(list.first().sendAt->time().minute(), when.time().minute());
        // startsWith lets the stored plain body carry more text after what was typed.
        QVERIFY(list.first().body.startsWith(QStringLiteral("Scheduled <text>")));
        QVERIFY(list.first().html.contains(QStringLiteral("Scheduled &lt;text&gt;")));
    }
};

QTEST_GUILESS_MAIN(TstComposeSending)
#include "tst_compose_sending.moc"
