// The compose screen's view model and its drafts over the demo provider: the fields each mode opens with,
// the draft kept on this device after 900 ms and restored, the copy in the server's Drafts folder saved,
// replaced (one copy only), continued and discarded, each account's own draft across a switch of the From
// account, the close paths, a draft that could not be kept anywhere (never reported as saved, the screen
// stays open), and templates and delivery options remembered.
#include "compose_fixture.h"

#include "mailbox/compose/compose_pro_store.h"

Q_DECLARE_METATYPE(ComposeMode)
Q_DECLARE_METATYPE(ComposeDraftStatus)

using Outcome = ComposeViewModel::Outcome;
using TestTask::run;

namespace {

// Builds the secure-store key for one account's device draft: the fixed prefix plus
// StoredAccount::identityOf of the address. failedSaveNeverReportedAsSaved adds this key to the
// store's failing writes, which makes keeping the draft on this device fail.
QString draftKey(const QString &email)
{
    return QStringLiteral("compose_draft_v1_") + StoredAccount::identityOf(email);
}

} // namespace

// All test functions share one ComposeFixture, which initTestCase starts once. The server's
// folders keep their messages from one function to the next, so tests that search the server by
// subject make that subject unique. The in-memory secure store, by contrast, is emptied before
// each function.
class TstComposeDrafts : public QObject {
    Q_OBJECT

    ComposeFixture f;
    // Counter behind unique(). It only grows, so two calls never return the same text within one
    // run.
    int m_serial = 0;
    // Appends the process id and the next serial to the text, for example "Server draft 4242-1"
    // and then "Draft then sent 4242-2". A subject search therefore matches only this run's
    // messages, even against a server that still holds mail from earlier runs.
    QString unique(const QString &what)
    {
        return what + QStringLiteral(" %1-%2").arg(QCoreApplication::applicationPid()).arg(++m_serial);
    }
    // The demo account's Drafts folder as found in the first load. folderOf falls back to the
    // inbox when no folder reports isDrafts.
    MailFolderItem drafts() const
    {
        return ComposeFixture::folderOf(f.demoMailbox, &MailFolderItem::isDrafts);
    }
    // A message of the demo inbox from someone else, whole.
    MailMessageItem received()
    {
        // Picks the first loaded inbox message whose sender is present and is not the demo
        // address, compared without regard to case. It then fetches that message in full, so
        // replies and forwards have a body to quote.
        for (const MailMessageItem &m : f.demoMailbox.messages) {
            if (m.senderEmail().compare(f.demo().email, Qt::CaseInsensitive) != 0 &&
                !m.senderEmail().isEmpty())
                return run(f.imap.fetchFullMessage(f.demo(), f.demoMailbox.inbox, m), 60000);
        }
        // With no such message this returns an empty item. initialFields catches that through its
        // senderEmail().isEmpty() check.
        return {};
    }

private slots:
    void initTestCase()
    {
        QString error;
        // If the provider or the first mailbox loads fail, the fixture's error becomes the failure
        // message and the whole test case stops.
        QVERIFY2(f.start(&error), qPrintable(error));
    }
    // Clears the failing writes and every stored value, so each function starts with no device
    // draft, template or delivery option. It also resets the language, because initialFields
    // switches to Albanian.
    void init()
    {
        f.secure.failingWrites.clear();
        f.secure.values.clear();
        AppText::use(QStringLiteral("en"));
    }

    // What each mode opens with, in both languages.
    void initialFields_data()
    {
        // The "title" column is never fetched. QTEST compares the view model's title against it
        // directly.
        QTest::addColumn<ComposeMode>("mode");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("toSender");
        // Only the new message starts with an address. It gets padded initialTo text, with no
        // subject prefix and no quote. Replies go to the source's sender; a forward does not.
        QTest::newRow("new") << ComposeMode::newMessage << "en"
                             << "New message"
                             << "" << false;
        QTest::newRow("reply") << ComposeMode::reply << "en"
                               << "Reply"
                               << "Re: " << true;
        QTest::newRow("reply all sq") << ComposeMode::replyAll << "sq"
                                      << "Përgjigju të gjithëve"
                                      << "Re: " << true;
        QTest::newRow("forward sq") << ComposeMode::forward << "sq"
                                    << "Përcill"
                                    << "Fwd: " << false;
    }
    // Runs once per row of initialFields_data, each time against the same received message.
    void initialFields()
    {
        QFETCH(ComposeMode, mode);
        QFETCH(QString, language);
        QFETCH(QString, prefix);
        QFETCH(bool, toSender);
        // The language is set before the screen opens, so the title and prefixes come out in that
        // language.
        AppText::use(language);
        const MailMessageItem source = received();
        QVERIFY(!source.senderEmail().isEmpty());
        ComposeSetup s = f.setup(mode, f.demo());
        // Replies and forwards take the received message as their source. The new message instead
        // gets an address padded with spaces, which the check below expects back trimmed.
        if (mode != ComposeMode::newMessage)
            s.source = source;
        else
            s.initialTo = QStringLiteral("  drita@vontari.test ");
        auto vm = f.open(s);
        QTEST(vm->title(), "title");
        // Only modes with a source offer a quote.
        QCOMPARE(vm->hasQuote(), mode != ComposeMode::newMessage);
        if (mode == ComposeMode::newMessage) {
            QCOMPARE(vm->to(), QStringLiteral("drita@vontari.test"));
            // "vontari-quote" is the marker the checks use to find the quoted block in the HTML
            // body.
            QCOMPARE(vm->composeBodies().html.contains(QStringLiteral("vontari-quote")), false);
            return;
        }
        QVERIFY2(vm->subject().startsWith(prefix), qPrintable(vm->subject()));
        // Reply and reply-all put the source's sender first in To. A forward must not.
        QCOMPARE(vm->to().startsWith(source.senderEmail(), Qt::CaseInsensitive), toSender);
        // The sending account's own address never ends up in To or Cc, even with reply-all.
        QVERIFY(!vm->to().contains(f.demo().email, Qt::CaseInsensitive));
        QVERIFY(!vm->cc().contains(f.demo().email, Qt::CaseInsensitive));
        QVERIFY(vm->composeBodies().html.contains(QStringLiteral("vontari-quote")));
        QVERIFY(!vm->quotePreview().isEmpty());
        vm->setIncludeQuote(false);
        // Switching off the quote removes the marked block from the composed HTML.
        QVERIFY(!vm->composeBodies().html.contains(QStringLiteral("vontari-quote")));
        // Replies never keep a draft on this device.
        vm->setBody(QStringLiteral("typed"));
        // Typing in a reply leaves the draft status at none, because nothing is kept locally.
        QCOMPARE(vm->draftStatus(), ComposeDraftStatus::none);
    }

    // Typing in a new message keeps it on this device 900 ms after the last change; the next screen of that
    // account restores it.
    void autosaveAndRestore()
    {
        // Uses the second account, so this device draft does not meet the demo account's drafts
        // used elsewhere.
        auto vm = f.open(f.setup(ComposeMode::newMessage, f.drita()));
        vm->setTo(QStringLiteral("ana@example.org"));
        vm->setCc(QStringLiteral("ben@example.org"));
        vm->setSubject(QStringLiteral("Autosave"));
        vm->setBody(QStringLiteral("First lines"));
        // The save is pending as soon as a field changes. The status reads saving until the delay
        // passes.
        QCOMPARE(vm->draftStatus(), ComposeDraftStatus::saving);
        QCOMPARE(vm->draftStatusText(), QStringLiteral("Saving draft…"));
        // Waits up to 10 s for the delayed local write to finish.
        QTRY_COMPARE_WITH_TIMEOUT(vm->draftStatus(), ComposeDraftStatus::saved, 10000);
        // Reads the draft through the session store directly, not through the view model.
        const std::optional<LocalComposeDraft> stored = run(f.store.readComposeDraft(f.drita().email));
        QVERIFY(stored);
        QCOMPARE(stored->subject, QStringLiteral("Autosave"));
        QCOMPARE(stored->body, QStringLiteral("First lines"));
        // Destroys the first screen before opening the second, so the second one only sees what
        // reached the store.
        vm.reset();

        auto again = f.open(f.setup(ComposeMode::newMessage, f.drita()));
        QCOMPARE(again->draftStatus(), ComposeDraftStatus::restored);
        QCOMPARE(again->to(), QStringLiteral("ana@example.org"));
        QCOMPARE(again->cc(), QStringLiteral("ben@example.org"));
        // The restored Cc is not empty, so the Cc/Bcc fields open expanded.
        QVERIFY(again->showCcBcc());
        QCOMPARE(again->body(), QStringLiteral("First lines"));
    }

    // Saving to the server replaces the earlier copy (one copy in Drafts); a continued draft that is sent
    // leaves none; a discarded one leaves none either.
    void serverDraftSavedReplacedAndDiscarded()
    {
        const QString subject = unique(QStringLiteral("Server draft"));
        auto vm = f.open(f.setup(ComposeMode::newMessage, f.demo()));
        vm->setTo(f.drita().email);
        vm->setSubject(subject);
        vm->setBody(QStringLiteral("version one"));
        // Saves to the server's Drafts folder at once, without the delay; the limit covers the
        // IMAP round trip.
        run(vm->saveDraftNowTask(), 90000);
        QCOMPARE(vm->draftStatus(), ComposeDraftStatus::savedInDrafts);
        QVERIFY(vm->drafts()->serverUid());
        // Keeps the first copy's UID, to show that the second save stores a new message.
        const qint64 first = *vm->drafts()->serverUid();
        vm->setBody(QStringLiteral("version two"));
        run(vm->saveDraftNowTask(), 90000);
        // Replacing gives the saved copy a new UID.
        QVERIFY(vm->drafts()->serverUid() && *vm->drafts()->serverUid() != first);
        QList<MailSearchHit> hits = f.find(f.demo(), drafts(), subject);
        // Exactly one hit shows the earlier copy was removed after the new one was stored.
        QCOMPARE(hits.size(), 1);
        QCOMPARE(hits.first().message.message().uid, vm->drafts()->serverUid());
        vm.reset();

        // Continued from the Drafts folder: the fields come from the draft, and discarding removes it.
        const MailMessageItem whole =
            run(f.imap.fetchFullMessage(f.demo(), drafts(), hits.first().message), 60000);
        ComposeSetup s = f.setup(ComposeMode::newMessage, f.demo());
        // Continuing a server draft: the folder path, the whole message and its UID, so that
        // discarding or replacing finds the copy.
        s.serverDraft = ServerDraft{drafts().path(), whole, whole.message().uid};
        auto continued = f.open(s);
        QCOMPARE(continued->subject(), subject);
        QCOMPARE(continued->to(), f.drita().email);
        // A continued server draft stays bound to the account it came from.
        QVERIFY(!continued->canChangeFrom());
        QSignalSpy finished(continued.get(), &ComposeViewModel::finished);
        QSignalSpy asks(continued.get(), &ComposeViewModel::closeConfirmation);
        // Nothing changed since it was saved: closing loses nothing and does not ask.
        continued->requestClose();
        QCOMPARE(asks.size(), 0);
        QCOMPARE(ComposeFixture::waitFinished(finished), Outcome::closed);
        QCOMPARE(f.find(f.demo(), drafts(), subject).size(), 1);

        // Reuses the same setup, so this screen continues the same server copy.
        auto discarded = f.open(s);
        discarded->setBody(QStringLiteral("changed"));
        QSignalSpy discardedFinished(discarded.get(), &ComposeViewModel::finished);
        QSignalSpy discardedAsks(discarded.get(), &ComposeViewModel::closeConfirmation);
        // Once the body changed, closing asks first and does not finish on its own.
        discarded->requestClose();
        QCOMPARE(discardedAsks.size(), 1);
        run(discarded->discardAndCloseTask());
        QCOMPARE(ComposeFixture::waitFinished(discardedFinished), Outcome::closed);
        // Retries the search for up to 30 s, because the copy may be removed after finished is
        // emitted.
        QTRY_COMPARE_WITH_TIMEOUT(f.find(f.demo(), drafts(), subject).size(), 0, 30000);
    }

    // A continued server draft that is sent leaves nothing in Drafts.
    void sentDraftLeavesDrafts()
    {
        const QString subject = unique(QStringLiteral("Draft then sent"));
        // A 50 ms undo window instead of the default 300 ms, so the send goes out almost at once.
        auto vm = f.open(f.setup(ComposeMode::newMessage, f.demo()), std::chrono::milliseconds(50));
        // Sends to the demo account itself, so the sent message can be found in its own inbox
        // below.
        vm->setTo(f.demo().email);
        vm->setSubject(subject);
        vm->setBody(QStringLiteral("to be sent"));
        run(vm->saveDraftNowTask(), 90000);
        QCOMPARE(f.find(f.demo(), drafts(), subject).size(), 1);
        QSignalSpy finished(vm.get(), &ComposeViewModel::finished);
        vm->send();
        QCOMPARE(ComposeFixture::waitFinished(finished), Outcome::sent);
        // Sending a draft that was saved to the server removes that copy from Drafts.
        QTRY_COMPARE_WITH_TIMEOUT(f.find(f.demo(), drafts(), subject).size(), 0, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(f.find(f.demo(), f.demoMailbox.inbox, subject).size(), 1, 30000);
    }

    // Switching the From account keeps what was written for the first account and shows the second's own.
    void accountSwitchKeepsEachDraft()
    {
        // Stores a device draft for the second account before the screen opens. The two empty
        // values stay at their defaults.
        run(f.store.saveComposeDraft({f.drita().email,
                                      QStringLiteral("drita-to@example.org"),
                                      {},
                                      {},
                                      QStringLiteral("Drita's"),
                                      QStringLiteral("hers"),
                                      QDateTime::currentDateTime()}));
        // A new message from the first account can change its From address. The index passed below
        // is the position in setup's accounts list: 0 for demo, 1 for drita.
        auto vm = f.open(f.setup(ComposeMode::newMessage, f.demo()));
        QVERIFY(vm->canChangeFrom());
        vm->setTo(QStringLiteral("demo-to@example.org"));
        vm->setSubject(QStringLiteral("Demo's"));
        // Switching to index 1 loads drita's stored draft in place of what was typed.
        run(vm->changeSendingAccountTask(1));
        QCOMPARE(vm->fromAddress(), f.drita().email);
        QCOMPARE(vm->subject(), QStringLiteral("Drita's"));
        QCOMPARE(vm->draftStatus(), ComposeDraftStatus::restored);
        // The switch stored the demo account's unsaved writing on this device.
        QCOMPARE(run(f.store.readComposeDraft(f.demo().email))->subject, QStringLiteral("Demo's"));
        // Switching back brings back demo's To and subject from that stored draft.
        run(vm->changeSendingAccountTask(0));
        QCOMPARE(vm->to(), QStringLiteral("demo-to@example.org"));
        QCOMPARE(vm->subject(), QStringLiteral("Demo's"));
    }

    // Closing: at once without content, else the question; Discard removes the local copy, Save keeps it.
    void closePaths_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("attach");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<bool>("keptHere");
        // An empty body with no attachment closes without asking and keeps nothing. An attachment
        // alone counts as content. Only Save leaves a device draft.
        QTest::newRow("empty closes") << "" << false << "" << false << false;
        QTest::newRow("attachment only asks") << "" << true << "discard" << true << false;
        QTest::newRow("discard") << "text" << false << "discard" << true << false;
        QTest::newRow("save") << "text" << false << "save" << true << true;
    }
    void closePaths()
    {
        QFETCH(QString, body);
        QFETCH(bool, attach);
        QFETCH(QString, answer);
        auto vm = f.open(f.setup(ComposeMode::newMessage, f.drita()));
        vm->setBody(body);
        if (attach) {
            // The file lives in the fixture's temporary data directory, so it goes away with the
            // fixture.
            QFile file(f.data.filePath(QStringLiteral("only.txt")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("only");
            file.close();
            QSignalSpy attached(vm.get(), &ComposeViewModel::attachmentsChanged);
            vm->addFiles({QUrl::fromLocalFile(file.fileName())});
            // Attaching completes later, so the test waits for attachmentsChanged before closing.
            QVERIFY(attached.wait(10000));
        }
        QSignalSpy asks(vm.get(), &ComposeViewModel::closeConfirmation);
        QSignalSpy finished(vm.get(), &ComposeViewModel::finished);
        vm->requestClose();
        QTEST(!asks.isEmpty(), "asks");
        // An empty answer means no reply to any question; the close must then have finished by
        // itself.
        if (answer == QLatin1String("discard"))
            run(vm->discardAndCloseTask());
        else if (answer == QLatin1String("save"))
            run(vm->saveAndCloseTask(), 90000);
        QCOMPARE(ComposeFixture::waitFinished(finished), Outcome::closed);
        // Save keeps the device draft; Discard removes it.
        QTEST(run(f.store.readComposeDraft(f.drita().email)).has_value(), "keptHere");
        if (answer == QLatin1String("save"))
            QCOMPARE(finished.first().at(1).toString(), QStringLiteral("Saved in Drafts"));
    }

    // A reply or forward closes at once as it opened (its prefilled fields are not the user's writing),
    // and asks once something was typed.
    void answerClosesAtOnceUntouched_data()
    {
        QTest::addColumn<ComposeMode>("mode");
        QTest::addColumn<bool>("typed");
        QTest::newRow("reply as opened") << ComposeMode::reply << false;
        QTest::newRow("forward as opened") << ComposeMode::forward << false;
        QTest::newRow("reply typed") << ComposeMode::reply << true;
        QTest::newRow("forward typed") << ComposeMode::forward << true;
    }
    void answerClosesAtOnceUntouched()
    {
        QFETCH(ComposeMode, mode);
        QFETCH(bool, typed);
        QVERIFY(!f.demoMailbox.messages.isEmpty());
        ComposeSetup s = f.setup(mode, f.demo());
        // Any inbox message will do here, because only the prefilled fields matter.
        s.source = f.demoMailbox.messages.first();
        auto vm = f.open(s);
        QVERIFY(!vm->subject().isEmpty());
        if (typed)
            vm->setBody(QStringLiteral("Faleminderit!"));
        QSignalSpy asks(vm.get(), &ComposeViewModel::closeConfirmation);
        QSignalSpy finished(vm.get(), &ComposeViewModel::finished);
        vm->requestClose();
        // Both sizes are checked right after requestClose with no wait. An untouched answer
        // therefore finishes inside the call, while a typed one asks and stays open.
        QCOMPARE(asks.size(), typed ? 1 : 0);
        QCOMPARE(finished.size(), typed ? 0 : 1);
    }

    // A draft is said to be saved only where it was stored; kept nowhere, the screen stays open with it.
    void failedSaveNeverReportedAsSaved_data()
    {
        QTest::addColumn<ComposeMode>("mode");
        QTest::addColumn<bool>("localFails");
        QTest::addColumn<ComposeDraftStatus>("status");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("snackStart");
        // No local write and no server login fails everywhere and stays open. A reply keeps no
        // device draft, so a server refusal also means not saved. A working local write with a
        // failing server closes with the device copy.
        QTest::newRow("nowhere") << ComposeMode::newMessage << true << ComposeDraftStatus::notSaved << false
                                 << "The draft was not saved: ";
        QTest::newRow("reply, server refuses") << ComposeMode::reply << false << ComposeDraftStatus::notSaved
                                               << false << "The draft was not saved: ";
        QTest::newRow("only on this device")
            << ComposeMode::newMessage << false << ComposeDraftStatus::savedOnDevice << true
            << "The draft was saved on this device only: ";
    }
    void failedSaveNeverReportedAsSaved()
    {
        QFETCH(ComposeMode, mode);
        QFETCH(bool, localFails);
        QFETCH(bool, closes);
        // Makes the device write for the demo account fail.
        if (localFails)
            f.secure.failingWrites << draftKey(f.demo().email);
        // A wrong mail password makes saving to the server fail for every row.
        ComposeSetup s = f.setup(mode, f.withWrongPassword(f.demo()));
        if (mode != ComposeMode::newMessage)
            s.source = received();
        auto vm = f.open(s);
        vm->setSubject(QStringLiteral("Keep me"));
        vm->setBody(QStringLiteral("Important text"));
        // For a new message, waits for the delayed local save to fail first. Replies never start
        // one.
        if (localFails && mode == ComposeMode::newMessage)
            QTRY_COMPARE_WITH_TIMEOUT(vm->draftStatus(), ComposeDraftStatus::notSaved, 10000);
        QSignalSpy snacks(vm.get(), &ComposeViewModel::snack);
        QSignalSpy finished(vm.get(), &ComposeViewModel::finished);
        run(vm->saveAndCloseTask(), 90000);
        QTEST(vm->draftStatus(), "status");
        QFETCH(QString, snackStart);
        QVERIFY(!snacks.isEmpty());
        QVERIFY2(snacks.first().first().toString().startsWith(snackStart),
                 qPrintable(snacks.first().first().toString()));
        // Only the device-only row closes the screen.
        QCOMPARE(!finished.isEmpty(), closes);
        // Whatever failed, the typed body is still there.
        QCOMPARE(vm->body(), QStringLiteral("Important text"));
    }

    // Templates and delivery options outlive the screen.
    void templatesAndOptionsRemembered()
    {
        auto vm = f.open(f.setup(ComposeMode::newMessage, f.drita()));
        vm->setSubject(QStringLiteral("Weekly report"));
        vm->setBody(QStringLiteral("Done:\nNext:"));
        QSignalSpy snacks(vm.get(), &ComposeViewModel::snack);
        // The padded name is stored trimmed, as the check for "Weekly" below shows.
        vm->saveCurrentAsTemplate(QStringLiteral("  Weekly  "));
        QVERIFY(snacks.wait(10000));
        QCOMPARE(snacks.first().first().toString(), QStringLiteral("Template saved."));
        vm->setPriority(QStringLiteral("high"));
        vm->setReadReceipt(true);
        DeliveryOptions expected;
        expected.priority = DeliveryOptions::Priority::high;
        expected.readReceipt = true;
        // Keeps reading the options from a ComposeProStore over the same secure store until the
        // view model has written them.
        QTRY_VERIFY(run(ComposeProStore(f.secure).readOptions()) == expected);
        vm.reset();

        auto next = f.open(f.setup(ComposeMode::newMessage, f.drita()));
        QCOMPARE(next->priority(), QStringLiteral("high"));
        QVERIFY(next->readReceipt());
        QCOMPARE(next->templates().size(), 1);
        QCOMPARE(next->templates().first().name, QStringLiteral("Weekly"));
        // Applying a template reports where the body's cursor goes.
        QSignalSpy cursor(next.get(), &ComposeViewModel::bodyCursor);
        next->applyTemplate(0);
        QCOMPARE(next->subject(), QStringLiteral("Weekly report"));
        QCOMPARE(next->body(), QStringLiteral("Done:\nNext:"));
        // The cursor lands at the end of the template body: "Done:\nNext:" is 11 characters, so
        // position 11.
        QCOMPARE(cursor.last().first().toInt(), next->body().size());
    }
};

// A QCoreApplication without a GUI. Its event loop lets the signal spies' wait and QTRY calls
// deliver the services' results.
QTEST_GUILESS_MAIN(TstComposeDrafts)
#include "tst_compose_drafts.moc"
