// The compose screen as a user meets it, offscreen over its view model and the demo provider, in English
// and Albanian: every mode (new, reply, reply all, forward, a continued server draft) with its title,
// fields, signature and quote cards; suggestions under the To field; Ctrl+Enter with the undo bar and its
// countdown, Undo; files refused in one dialog; Escape asking to close and Discard. Screenshots of each go to
// build/screenshots.
#include "compose_fixture.h"

#include "support/material_icon_check.h"
#include "support/page_host.h"
#include "support/test_env.h"

#include <QQuickItem>
#include <QQuickStyle>

using TestTask::run;

// Drives the compose screen offscreen, reading the text and visibility of items found by name, the
// view model's state, and the `finished` signal after simulated keys and clicks. Each test sets
// English or Albanian with `AppText::use` before opening a view model through the fixture, and
// `cleanup` sets English back. `Screen` loads the compose page over that model, and `typeInto`
// types into one of its named fields. `received` supplies a full server message for replies,
// forwards and continued drafts. The metatype declaration lets `ComposeMode` be a column in the
// data tables.
Q_DECLARE_METATYPE(ComposeMode)

namespace {

// One compose screen in its own window, over a started view model.
struct Screen {
    // The host owns the window that keys go to and the root item that tests read, click and shoot
    // through.
    PageHost page{QStringLiteral("compose")};

    Screen(ComposeViewModel *model, bool albanian)
    {
        // Focus is given only when the page loaded; each test then checks `page.root` before going
        // on.
        if (page.show(QStringLiteral("features/compose/ComposePage.qml"), model, QSize(1000, 820), albanian))
            page.root->forceActiveFocus();
    }

    void typeInto(const QString &name, const QString &text)
    {
        // A name that finds no item fails the test with that name as the message.
        QQuickItem *input = page.find(name);
        QVERIFY2(input, qPrintable(name));
        input->forceActiveFocus();
        // Text goes through `toLatin1` and one key click per character, so it only types Latin-1
        // text such as "dri" or "Hello".
        for (const char c : text.toLatin1())
            QTest::keyClick(&page.window, c);
    }
};

} // namespace

class TstComposeScreen : public QObject {
    Q_OBJECT

    ComposeFixture f;

    // Returns the first inbox message whose sender is neither empty nor the demo account, compared
    // without case. The full message is fetched within 60 seconds. With no such message it returns
    // a default item.
    MailMessageItem received()
    {
        for (const MailMessageItem &m : f.demoMailbox.messages) {
            if (m.senderEmail().compare(f.demo().email, Qt::CaseInsensitive) != 0 &&
                !m.senderEmail().isEmpty())
                return run(f.imap.fetchFullMessage(f.demo(), f.demoMailbox.inbox, m), 60000);
        }
        return {};
    }

private slots:
    void initTestCase()
    {
        // The style is set before any QML page is loaded, because Qt Quick applies it only then.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        QString error;
        QVERIFY2(f.start(&error), qPrintable(error));
    }
    void init()
    {
        // Each test starts from empty secure storage with the same two-line signature, so the
        // signature preview and its "on" button are expected in every mode.
        f.secure.values.clear();
        run(f.store.saveSignature(f.demo().email, QStringLiteral("Demo Vontari\nSupport")));
    }
    // Resets the language so a failed Albanian row does not leave the next test in Albanian.
    void cleanup() { AppText::use(QStringLiteral("en")); }

    // Every mode shows its title, fields and cards.
    void everyMode_data()
    {
        QTest::addColumn<ComposeMode>("mode");
        QTest::addColumn<bool>("continued");
        QTest::addColumn<bool>("albanian");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("quoteLabel");
        QTest::addColumn<QString>("signatureButton");
        // The "draft" entry is a new message with `continued` set. It expects the "New message"
        // title, the save-draft button and no quote label.
        const struct {
            const char *name;
            ComposeMode mode;
            bool continued;
        } modes[] = {{"new", ComposeMode::newMessage, false},
                     {"reply", ComposeMode::reply, false},
                     {"replyall", ComposeMode::replyAll, false},
                     {"forward", ComposeMode::forward, false},
                     {"draft", ComposeMode::newMessage, true}};
        // Five modes times two languages give ten rows, tagged like "replyall-sq".
        for (const auto &m : modes) {
            for (const bool albanian : {false, true}) {
                QString title;
                switch (m.mode) {
                case ComposeMode::newMessage:
                    title = albanian ? "Mesazh i ri" : "New message";
                    break;
                case ComposeMode::reply:
                    title = albanian ? "Përgjigju" : "Reply";
                    break;
                case ComposeMode::replyAll:
                    title = albanian ? "Përgjigju të gjithëve" : "Reply all";
                    break;
                case ComposeMode::forward:
                    title = albanian ? "Përcill" : "Forward";
                    break;
                }
                QString quote;
                // Only forward and the two reply modes get a quote label. New messages, continued
                // drafts included, keep it empty, and the test then expects the label hidden.
                if (m.mode == ComposeMode::forward)
                    quote = albanian ? "Përfshi email-in e përcjellë (me dizajnin e tij)"
                                     : "Include the forwarded email (with its design)";
                else if (m.mode != ComposeMode::newMessage)
                    quote = albanian ? "Përfshi email-in origjinal (me dizajnin e tij)"
                                     : "Include the original email (with its design)";
                // Every row expects the same signature button text, since `init` always saves a
                // signature.
                QTest::addRow("%s-%s", m.name, albanian ? "sq" : "en")
                    << m.mode << m.continued << albanian << title << quote
                    << (albanian ? QStringLiteral("Firma: aktive") : QStringLiteral("Signature: on"));
            }
        }
    }
    void everyMode()
    {
        QFETCH(ComposeMode, mode);
        QFETCH(bool, continued);
        QFETCH(bool, albanian);
        QFETCH(QString, quoteLabel);
        AppText::use(albanian ? QStringLiteral("sq") : QStringLiteral("en"));
        ComposeSetup s = f.setup(mode, f.demo());
        // Reply and forward need a source, so the received message is fetched only for those
        // modes.
        if (mode != ComposeMode::newMessage)
            s.source = received();
        if (continued) {
            MailMessageItem draft = received();
            // A continued draft reuses a received message as the server draft in the "Drafts"
            // folder, with no third value.
            s.serverDraft = ServerDraft{QStringLiteral("Drafts"), draft, std::nullopt};
        }
        auto vm = f.open(s);
        Screen screen(vm.get(), albanian);
        QVERIFY(screen.page.root);
        // Waits until the model reports the chosen language before comparing any translated text.
        QTRY_VERIFY(vm->albanian() == albanian);
        QTEST(screen.page.text(QStringLiteral("composeTitle")), "title");
        // The save-draft button shows only in new-message mode.
        QCOMPARE(screen.page.shown(QStringLiteral("composeSaveDraft")), mode == ComposeMode::newMessage);
        QCOMPARE(screen.page.shown(QStringLiteral("composeQuoteLabel")), !quoteLabel.isEmpty());
        if (!quoteLabel.isEmpty())
            QCOMPARE(screen.page.text(QStringLiteral("composeQuoteLabel")), quoteLabel);
        QTRY_VERIFY(screen.page.shown(QStringLiteral("composeSignaturePreview")));
        QTEST(screen.page.text(QStringLiteral("composeSignatureButton")), "signatureButton");
        QCOMPARE(screen.page.text(QStringLiteral("composeToInput")), vm->to());
        QCOMPARE(screen.page.text(QStringLiteral("composeSubjectInput")), vm->subject());
        // Fails with the list of icon items that have no glyph.
        QVERIFY2(iconsWithoutGlyph(screen.page.root).isEmpty(),
                 qPrintable(iconsWithoutGlyph(screen.page.root).join(", ")));
        if (!quoteLabel.isEmpty()) {
            // The quote preview appears only after the toggle is clicked.
            QVERIFY(screen.page.click(QStringLiteral("composeQuoteToggle")));
            QTRY_VERIFY(screen.page.shown(QStringLiteral("composeQuotePreview")));
        }
        // The data tag, such as "forward-en", names the screenshot.
        QString tag = QTest::currentDataTag();
        screen.page.shoot(tag);
    }

    // Suggestions under To; Ctrl+Enter opens the undo bar with its countdown, Undo takes the message back.
    void typeSuggestSendAndUndo_data()
    {
        QTest::addColumn<bool>("albanian");
        QTest::addColumn<QString>("undoText");
        QTest::addColumn<QString>("undo");
        QTest::newRow("en") << false << "Sending in 60 seconds..."
                            << "Undo";
        QTest::newRow("sq") << true << "Po dërgohet pas 60 sekondash..."
                            << "Anulo";
    }
    void typeSuggestSendAndUndo()
    {
        QFETCH(bool, albanian);
        AppText::use(albanian ? QStringLiteral("sq") : QStringLiteral("en"));
        // A 60-second delay makes the undo bar read "60 seconds" and leaves ample time to press
        // Undo before anything is sent.
        auto vm = f.open(f.setup(ComposeMode::newMessage, f.demo()), std::chrono::milliseconds(60000));
        Screen screen(vm.get(), albanian);
        QVERIFY(screen.page.root);
        screen.typeInto(QStringLiteral("composeToInput"), QStringLiteral("dri"));
        QTRY_COMPARE(vm->to(), QStringLiteral("dri"));
        // Typing "dri" is expected to bring up at least one suggestion under the To field.
        QTRY_VERIFY(screen.page.shown(QStringLiteral("composeToSuggestion0")));
        screen.page.shoot(QStringLiteral("suggestions-") + (albanian ? "sq" : "en"));
        QTest::keyClick(&screen.page.window, Qt::Key_Return);
        // Return takes the first suggestion, which here is Drita's address followed by ", " ready
        // for the next recipient.
        QTRY_COMPARE(vm->to(), f.drita().email + QStringLiteral(", "));
        screen.typeInto(QStringLiteral("composeSubjectInput"), QStringLiteral("Screen"));
        screen.typeInto(QStringLiteral("composeBodyInput"), QStringLiteral("Hello"));
        QTRY_COMPARE(vm->body(), QStringLiteral("Hello"));
        // Ctrl+Enter starts the send, which shows the undo bar, its countdown text and the
        // spinner.
        QTest::keyClick(&screen.page.window, Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(screen.page.shown(QStringLiteral("composeUndoBar")));
        QTEST(screen.page.text(QStringLiteral("composeUndoText")), "undoText");
        QTEST(screen.page.text(QStringLiteral("composeUndo")), "undo");
        QVERIFY(screen.page.shown(QStringLiteral("composeSendSpinner")));
        // The body stays disabled while the send is pending.
        QVERIFY(!screen.page.find(QStringLiteral("composeBodyInput"))->isEnabled());
        screen.page.shoot(QStringLiteral("undo-") + (albanian ? "sq" : "en"));
        QVERIFY(screen.page.click(QStringLiteral("composeUndo")));
        QTRY_VERIFY(!screen.page.shown(QStringLiteral("composeUndoBar")));
        // After Undo the model is no longer sending and the body can be edited again.
        QVERIFY(!vm->sending());
        QVERIFY(screen.page.find(QStringLiteral("composeBodyInput"))->isEnabled());
    }

    // Refused files in one dialog; the rest attached; Escape asks before closing, Discard closes.
    void filesAndClosing_data()
    {
        QTest::addColumn<bool>("albanian");
        QTest::addColumn<QString>("rejectedTitle");
        QTest::addColumn<QString>("rejectedLine");
        QTest::addColumn<QString>("closeTitle");
        QTest::newRow("en") << false << "Some files were not added"
                            << "big.bin: over 25 MB"
                            << "Close message?";
        QTest::newRow("sq") << true << "Disa skedarë nuk u shtuan"
                            << "big.bin: mbi 25 MB"
                            << "Mbyll mesazhin?";
    }
    void filesAndClosing()
    {
        QFETCH(bool, albanian);
        AppText::use(albanian ? QStringLiteral("sq") : QStringLiteral("en"));
        // A 30 MB file is over the 25 MB limit named in the expected notice line.
        QFile big(f.data.filePath(QStringLiteral("big.bin")));
        QVERIFY(big.open(QIODevice::WriteOnly));
        QVERIFY(big.resize(30 * 1024 * 1024));
        big.close();
        // The small file has only a PDF header, enough to be accepted as an attachment.
        QFile small(f.data.filePath(QStringLiteral("raport.pdf")));
        QVERIFY(small.open(QIODevice::WriteOnly));
        small.write("%PDF-1.4\n");
        small.close();
        auto vm = f.open(f.setup(ComposeMode::newMessage, f.drita()));
        Screen screen(vm.get(), albanian);
        QVERIFY(screen.page.root);
        // Both files are added in one call. Only big.bin is refused in the dialog, and raport.pdf
        // becomes the first attachment.
        vm->addFiles({QUrl::fromLocalFile(big.fileName()), QUrl::fromLocalFile(small.fileName())});
        QTRY_VERIFY(screen.page.shown(QStringLiteral("composeNoticeText")));
        QTEST(screen.page.text(QStringLiteral("composeNoticeTitle")), "rejectedTitle");
        QTEST(screen.page.text(QStringLiteral("composeNoticeText")), "rejectedLine");
        QTRY_VERIFY(screen.page.shown(QStringLiteral("composeAttachment0")));
        screen.page.shoot(QStringLiteral("files-refused-") + (albanian ? "sq" : "en"));
        // The notice must be dismissed before Escape can open the close dialog.
        QVERIFY(screen.page.click(QStringLiteral("composeNoticeOk")));
        QTRY_VERIFY(!screen.page.shown(QStringLiteral("composeNoticeText")));

        QSignalSpy finished(vm.get(), &ComposeViewModel::finished);
        // The root takes focus back from any field so that Escape reaches the page.
        screen.page.root->forceActiveFocus();
        QTest::keyClick(&screen.page.window, Qt::Key_Escape);
        QTRY_VERIFY(screen.page.shown(QStringLiteral("composeCloseTitle")));
        QTEST(screen.page.text(QStringLiteral("composeCloseTitle")), "closeTitle");
        screen.page.shoot(QStringLiteral("close-") + (albanian ? "sq" : "en"));
        // Discard closes the screen, reported as the closed outcome within 30 seconds.
        QVERIFY(screen.page.click(QStringLiteral("composeCloseDiscard")));
        QCOMPARE(ComposeFixture::waitFinished(finished, 30000), ComposeViewModel::Outcome::closed);
    }
};

QTEST_MAIN(TstComposeScreen)
#include "tst_compose_screen.moc"
