// A scheduled message opened in the compose screen over the demo provider: while the screen holds it the
// scheduled-send engine never sends it, and the screen reschedules it, keeps its changes for its time,
// leaves it as it was, or sends it now and takes it off the list; once the screen is gone the engine sends
// whatever is still due.
#include "compose_fixture.h"

#include "mailbox/compose/compose_pro_store.h"

#include <QDateTime>

using Outcome = ComposeViewModel::Outcome;
using TestTask::run;

class TstComposeScheduledEdit : public QObject {
    Q_OBJECT

    ComposeFixture f;
    int m_serial = 0;
    QString unique(const QString &what)
    {
        return what + QStringLiteral(" %1-%2").arg(QCoreApplication::applicationPid()).arg(++m_serial);
    }
    std::unique_ptr<ScheduledSendEngine> engine()
    {
        auto e = std::make_unique<ScheduledSendEngine>([this] { return QList<StoredAccount>{f.demo()}; },
                                                       f.secure, f.smtp);
        return e;
    }
    QList<ScheduledMessage> stored() { return run(ComposeProStore(f.secure).readScheduled()); }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(f.start(&error), qPrintable(error));
    }
    void init()
    {
        f.secure.failingWrites.clear();
        f.secure.values.clear();
    }

    void editScheduled_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("storedSubject"); // "" for gone, "new" or "old"
        QTest::addColumn<bool>("storedAtOldTime");
        QTest::newRow("rescheduled") << "reschedule" << int(Outcome::scheduled) << "new" << false;
        QTest::newRow("changes kept") << "keep" << int(Outcome::scheduled) << "new" << true;
        QTest::newRow("closed unchanged") << "close" << int(Outcome::closed) << "old" << true;
        QTest::newRow("changes discarded") << "discard" << int(Outcome::closed) << "old" << true;
        QTest::newRow("sent now") << "send" << int(Outcome::sent) << "" << false;
    }
    void editScheduled()
    {
        QFETCH(QString, action);
        run(f.store.saveSignature(f.demo().email, QStringLiteral("Demo Signature")));
        const QDateTime due = QDateTime::currentDateTime().addSecs(-60);
        const QString oldSubject = unique(QStringLiteral("Takimi i së hënës"));
        ScheduledMessage message;
        message.id = QStringLiteral("7");
        message.accountEmail = f.demo().email;
        message.to = f.demo().email;
        message.subject = oldSubject;
        message.body = QStringLiteral("Plan\n\nDemo Signature");
        message.sendAt = QDateTime(due.date(), QTime(due.time().hour(), due.time().minute()));
        run(ComposeProStore(f.secure).addScheduled(message));
        // The draft of a new message the user keeps on this device.
        LocalComposeDraft mine;
        mine.accountEmail = f.demo().email;
        mine.subject = QStringLiteral("My own draft");
        mine.body = QStringLiteral("Half written");
        run(f.store.saveComposeDraft(mine));
        const auto sender = engine();

        const ScheduledEditStart start = run(sender->beginEdit(QStringLiteral("7")));
        QVERIFY(start.message);
        QVERIFY(sender->isEditing(QStringLiteral("7")));
        ComposeSetup setup = f.setup(ComposeMode::newMessage, f.demo());
        setup.scheduled = start.message;
        auto vm = f.open(std::move(setup), std::chrono::milliseconds(300), sender.get());
        QVERIFY(vm->editingScheduled());
        QCOMPARE(vm->title(), QStringLiteral("Edit scheduled email"));
        QCOMPARE(vm->subject(), oldSubject);
        QCOMPARE(vm->body(), QStringLiteral("Plan"));
        QVERIFY(vm->signatureEnabled());

        // Due, but held: a pass leaves it alone.
        run(sender->runNow(), 60000);
        QCOMPARE(stored().size(), 1);
        QVERIFY(!stored().first().sendingSince);

        const QString newSubject = unique(QStringLiteral("Takimi i së martës"));
        QSignalSpy finished(vm.get(), &ComposeViewModel::finished);
        QSignalSpy asked(vm.get(), &ComposeViewModel::closeConfirmation);
        const QDateTime later = QDateTime::currentDateTime().addSecs(7200);
        if (action != QLatin1String("close"))
            vm->setSubject(newSubject);
        // Its changes are not autosaved as the account's draft.
        QCOMPARE(vm->draftStatus(), ComposeDraftStatus::none);
        if (action == QLatin1String("reschedule")) {
            run(vm->scheduleSendTask(later));
        } else if (action == QLatin1String("keep")) {
            vm->requestClose();
            QCOMPARE(asked.size(), 1);
            run(vm->saveAndCloseTask());
            QCOMPARE(finished.first().at(1).toString(),
                     QStringLiteral("Changes saved. The email is still scheduled."));
        } else if (action == QLatin1String("close")) {
            vm->requestClose();
            QCOMPARE(asked.size(), 0);
        } else if (action == QLatin1String("discard")) {
            vm->requestClose();
            QCOMPARE(asked.size(), 1);
            run(vm->discardAndCloseTask());
        } else {
            vm->send();
        }
        QFETCH(int, outcome);
        QCOMPARE(ComposeFixture::waitFinished(finished), Outcome(outcome));

        QFETCH(QString, storedSubject);
        QFETCH(bool, storedAtOldTime);
        const QList<ScheduledMessage> after = stored();
        QCOMPARE(after.size(), storedSubject.isEmpty() ? 0 : 1);
        if (!after.isEmpty()) {
            QCOMPARE(after.first().id, QStringLiteral("7"));
            QCOMPARE(after.first().subject, storedSubject == QLatin1String("new") ? newSubject : oldSubject);
            QCOMPARE(*after.first().sendAt,
                     storedAtOldTime
                         ? *message.sendAt
                         : QDateTime(later.date(), QTime(later.time().hour(), later.time().minute())));
            // Sent once, with the signature once.
            QCOMPARE(after.first().body.count(QStringLiteral("Demo Signature")), 1);
        }
        // The screen is gone: nothing is held, and what is still due goes. The user's own draft is as it
        // was.
        vm.reset();
        const std::optional<LocalComposeDraft> kept = run(f.store.readComposeDraft(f.demo().email));
        QVERIFY(kept);
        QCOMPARE(kept->subject, mine.subject);
        QCOMPARE(kept->body, mine.body);
        QVERIFY(!sender->isEditing(QStringLiteral("7")));
        run(sender->runNow(), 60000);
        const QString arrived = storedSubject == QLatin1String("old") ? oldSubject : newSubject;
        const bool shouldArrive = storedSubject.isEmpty() || storedAtOldTime;
        QCOMPARE(stored().isEmpty(), shouldArrive);
        if (shouldArrive) {
            QList<MailSearchHit> hits;
            QTRY_VERIFY_WITH_TIMEOUT(!(hits = f.find(f.demo(), f.demoMailbox.inbox, arrived)).isEmpty(),
                                     30000);
            QCOMPARE(hits.size(), 1);
        }
    }

    // A message sent or cancelled meanwhile is not opened, and nothing is held for it.
    void goneIsNotOpened()
    {
        const auto sender = engine();
        const ScheduledEditStart start = run(sender->beginEdit(QStringLiteral("missing")));
        QVERIFY(!start.message);
        QCOMPARE(start.refusal, ScheduledEditStart::Refusal::gone);
        QVERIFY(!sender->isEditing(QStringLiteral("missing")));
    }
};

QTEST_GUILESS_MAIN(TstComposeScheduledEdit)
#include "tst_compose_scheduled_edit.moc"
