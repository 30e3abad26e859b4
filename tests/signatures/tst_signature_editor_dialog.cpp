// The signature editor as a user meets it: the mailbox over the real keyring and the demo provider, its
// account menu, the dialog with its two tabs, and the snack bar that says how the save went. The signature
// the provider holds is pulled when the mailbox starts and fills the dialog. Saves screenshots in both
// languages.
#include "foundation/account/stored_account.h"
#include "foundation/localization.h"
#include "foundation/session_store.h"
#include "support/demo_provider_fixture.h"
#include "support/keyring_fixture.h"
#include "support/root_screen_fixture.h"
#include "support/run_task.h"
#include "support/test_env.h"

#include <QJsonObject>
#include <QQuickItem>
#include <QQuickStyle>
#include <QTest>

#include <memory>

using TestTask::run;

namespace {

// Extends RootScreenFixture with lookup, click and screenshot helpers; its destructor leaves the
// device without accounts and in English for the next screen.
struct Screen : RootScreenFixture {
    using RootScreenFixture::RootScreenFixture;
    // Waits up to 30 s for the mailbox's view model to stop being busy (or to be gone), so the
    // accounts below are removed only after that work ends.
    ~Screen()
    {
        if (QObject *mailbox = find<QObject>(QStringLiteral("mailHomePage"))) {
            (void)QTest::qWaitFor(
                [mailbox] {
                    QObject *vm = mailbox->property("vm").value<QObject *>();
                    return !vm || !vm->property("busy").toBool();
                },
                30000);
        }
        // Every stored account is removed, so the next mailbox() starts with none from this
        // screen.
        for (const StoredAccount &account : run(store.readAccounts()))
            run(store.removeAccount(account.email));
        // Rows switch the language per screen, so it is set back to English here.
        AppText::use(QStringLiteral("en"));
    }
    // Searches the root's QObject children first, then the visual item tree under the window's
    // content item, for items that are not QObject children of the root. Returns null when the
    // root did not load, or when the found item is not a T.
    template <typename T = QQuickItem> T *find(const QString &name) const
    {
        if (!root)
            return nullptr;
        if (T *found = root->findChild<T *>(name))
            return found;
        return qobject_cast<T *>(findVisual(window.contentItem(), name));
    }
    // Depth-first and pre-order: a parent is checked before its children, and the first matching
    // objectName wins.
    static QQuickItem *findVisual(QQuickItem *item, const QString &name)
    {
        if (item->objectName() == name)
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = findVisual(child, name))
                return found;
        }
        return nullptr;
    }
    // A "<missing name>" placeholder instead of an empty string lets a failed comparison show
    // which item was not found.
    QString text(const QString &name) const
    {
        QObject *item = find<QObject>(name);
        return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
    }
    // Returns false without clicking when the item is absent or hidden. Otherwise it clicks the
    // item's centre in scene coordinates: for example, a 100x40 item at scene (10,20) is clicked
    // at (60,40).
    bool click(const QString &name)
    {
        QQuickItem *item = find(name);
        if (!item || !item->isVisible())
            return false;
        QTest::mouseClick(&window, Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        return true;
    }
    // A failing QVERIFY here only returns from this helper, not from the calling test.
    void shoot(const QString &name)
    {
        const QImage image = window.grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(TestEnv::screenshotDir() + QStringLiteral("/") + name + QStringLiteral(".png")));
    }
};

} // namespace

class TestSignatureEditorDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<KeyringFixture> m_keyring;
    // Started once in initTestCase and shared by every test function.
    DemoProviderFixture m_provider;

    // Every test acts as the provider's second demo user.
    QString drita() const { return m_provider.secondEmail(); }
    // Sets the signature the provider holds for that user through its control endpoint; updatedAt
    // may be JSON null. Returns whether the control call succeeded.
    bool setServer(const QString &text, const QString &html, const QJsonValue &updatedAt)
    {
        return m_provider.control("POST", QStringLiteral("/demo/signature"),
                                  {{QStringLiteral("email"), drita()},
                                   {QStringLiteral("text"), text},
                                   {QStringLiteral("html"), html},
                                   {QStringLiteral("updated_at"), updatedAt}});
    }
    // Returns the "data" object of the provider's answer, or an empty object if the answer has
    // none.
    QJsonObject serverRecord()
    {
        QJsonObject answer;
        m_provider.control("GET", QStringLiteral("/demo/signature?email=") + drita(), {}, &answer);
        return answer.value(QStringLiteral("data")).toObject();
    }
    // The mailbox of the signed-in second demo user, in a shown window.
    std::unique_ptr<Screen> mailbox(const QString &language)
    {
        // Opens a 1280x800 window in the given language. A null result means the root did not
        // load, the window was not exposed, or the mailbox gate or first account menu button did
        // not appear within 30 s; callers QVERIFY it.
        auto screen =
            std::make_unique<Screen>(RootScreenFixture::configFor(m_provider), language, QSize(1280, 800));
        if (!screen->root)
            return nullptr;
        screen->window.show();
        if (!QTest::qWaitForWindowExposed(&screen->window))
            return nullptr;
        // Nothing left on this device from an earlier screen of the test.
        const QString key = QStringLiteral("signature_") + StoredAccount::identityOf(drita());
        // Clears the plain, _html and _updated entries of the signature key, so a signature found
        // later can only have come from the provider.
        for (const QString &suffix : {QString(), QStringLiteral("_html"), QStringLiteral("_updated")})
            run(screen->secure.remove(key + suffix));
        // Login runs to completion before start(), after which the gate is expected to become
        // "mailbox".
        run(screen->api->login(drita(), m_provider.secondPassword()));
        screen->app->start();
        if (!QTest::qWaitFor([&] { return screen->app->gate() == QLatin1String("mailbox"); }, 30000) ||
            !QTest::qWaitFor([&] { return screen->find(QStringLiteral("accountMenuButton0")) != nullptr; },
                             30000))
            return nullptr;
        return screen;
    }
    // The account menu's Signature entry, as a person opens it.
    static bool openEditor(Screen &screen)
    {
        // The && chain runs each step only after the one before it succeeded. It opens the menu,
        // waits for the Signature entry to be visible, clicks it, then waits until the dialog is
        // opened and Save is enabled, which is taken as the dialog being ready.
        return screen.click(QStringLiteral("accountMenuButton0")) && QTest::qWaitFor([&] {
                   QQuickItem *entry = screen.find(QStringLiteral("accountMenuSignature0"));
                   return entry && entry->isVisible();
               }) &&
               screen.click(QStringLiteral("accountMenuSignature0")) && QTest::qWaitFor([&] {
                   QObject *dialog = screen.find<QObject>(QStringLiteral("signatureEditorDialog"));
                   QQuickItem *save = screen.find(QStringLiteral("signatureSave"));
                   return dialog && dialog->property("opened").toBool() && save && save->isEnabled();
               });
    }

private slots:
    void initTestCase()
    {
        // The style is set before any QML loads.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        // The keyring with a secret service lives for the whole test case.
        m_keyring = std::make_unique<KeyringFixture>(KeyringFixture::Mode::withSecretService);
        QVERIFY2(m_keyring->start(), qPrintable(m_keyring->error()));
        QVERIFY2(m_provider.start(5), qPrintable(m_provider.errorString()));
    }
    // Faults a test adds, such as the 500 in serverFailureAndCancel, are cleared after each test
    // function so they do not carry into the next.
    void cleanup() { QVERIFY(m_provider.clearFaults()); }

    // Each row gives a language and the strings expected in it; the title is a prefix to which the
    // user's email is appended.
    void editAndSave_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("textHelp");
        QTest::addColumn<QString>("saved");
        QTest::newRow("en") << "en"
                            << "Signature - "
                            << "Shown while writing and in plain-text emails."
                            << "Signature saved.";
        QTest::newRow("sq") << "sq"
                            << "Firma - "
                            << "Shfaqet kur shkruan dhe në email-et tekst."
                            << "Firma u ruajt.";
    }
    void editAndSave()
    {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, textHelp);
        QFETCH(QString, saved);
        // The server signature is set before the mailbox opens, so the pull at start-up has
        // something to fetch.
        QVERIFY(setServer(QStringLiteral("Drita Çela\nVontari"),
                          QStringLiteral("<b>Drita Çela</b><br>Vontari"),
                          QStringLiteral("2026-05-05T10:00:00.000Z")));
        auto screen = mailbox(language);
        QVERIFY(screen);
        // Pulled when the mailbox started.
        QTRY_COMPARE_WITH_TIMEOUT(run(screen->store.readSignature(drita())),
                                  QStringLiteral("Drita Çela\nVontari"), 30000);

        QVERIFY(openEditor(*screen));
        // The title is the row's prefix followed by the user's email.
        QCOMPARE(screen->text(QStringLiteral("signatureTitle")), title + drita());
        QCOMPARE(screen->text(QStringLiteral("signatureTextHelp")), textHelp);
        QTRY_COMPARE(screen->text(QStringLiteral("signatureTextField")),
                     QStringLiteral("Drita Çela\nVontari"));
        // The field has room for several lines (a layout once gave it no height at all).
        const auto *field = qobject_cast<QQuickItem *>(screen->find(QStringLiteral("signatureTextField")));
        QVERIFY(field);
        // Retried until the field is at least 120 px high; the failure message shows the actual
        // height.
        QTRY_VERIFY2(field->height() >= 120, qPrintable(QString::number(field->height())));
        screen->shoot(QStringLiteral("signature_editor_text_") + language);
        QVERIFY(screen->click(QStringLiteral("signatureHtmlTab")));
        // The HTML field is only visible once its tab is shown.
        QTRY_VERIFY(screen->find(QStringLiteral("signatureHtmlField"))->isVisible());
        QCOMPARE(screen->text(QStringLiteral("signatureHtmlField")),
                 QStringLiteral("<b>Drita Çela</b><br>Vontari"));
        screen->shoot(QStringLiteral("signature_editor_html_") + language);

        // A whole pasted page with a script, and no text of its own: the text comes from the HTML.
        screen->find(QStringLiteral("signatureHtmlField"))
            ->setProperty(
                "text",
                QStringLiteral("<html><head><title>x</title><script>alert(1)</script></head>"
                               "<body><p onclick=\"x()\">Drita Çela</p><p>Drejtore</p></body></html>"));
        // With the text field emptied, the save derives the text from the cleaned HTML: two
        // paragraphs become two lines.
        screen->find(QStringLiteral("signatureTextField"))->setProperty("text", QString());
        QVERIFY(screen->click(QStringLiteral("signatureSave")));
        QTRY_COMPARE_WITH_TIMEOUT(screen->text(QStringLiteral("snackText")), saved, 30000);
        // A successful save closes and destroys the dialog.
        QTRY_VERIFY(!screen->find<QObject>(QStringLiteral("signatureEditorDialog")));
        // Locally, the text is derived from the HTML and the HTML is reduced to its body, without
        // the script, head or onclick.
        QCOMPARE(run(screen->store.readSignature(drita())), QStringLiteral("Drita Çela\nDrejtore"));
        QCOMPARE(run(screen->store.readSignatureHtml(drita())),
                 QStringLiteral("<p>Drita Çela</p><p>Drejtore</p>"));
        // The provider received the same text and HTML as the local store.
        const QJsonObject server = serverRecord();
        QCOMPARE(server.value(QStringLiteral("text")).toString(), QStringLiteral("Drita Çela\nDrejtore"));
        QCOMPARE(server.value(QStringLiteral("html")).toString(),
                 QStringLiteral("<p>Drita Çela</p><p>Drejtore</p>"));
    }

    // A server that fails keeps nothing from the user: the signature is stored here and the snack bar says
    // it is on this device only, and why. Cancel stores nothing.
    void serverFailureAndCancel()
    {
        // The server starts with an empty signature and a null update time, so an empty text later
        // shows that nothing reached it.
        QVERIFY(setServer(QString(), QString(), QJsonValue::Null));
        auto screen = mailbox(QStringLiteral("en"));
        QVERIFY(screen);
        // This fault makes the provider's signature endpoint answer with status 500; cleanup()
        // removes it.
        QVERIFY(m_provider.addFault(
            {{"path", "/api/account/signature.php"}, {"mode", "status"}, {"status", 500}, {"times", 0}}));

        QVERIFY(openEditor(*screen));
        screen->find(QStringLiteral("signatureTextField"))
            ->setProperty("text", QStringLiteral("Drita\nTiranë"));
        QVERIFY(screen->click(QStringLiteral("signatureSave")));
        QTRY_COMPARE_WITH_TIMEOUT(
            screen->text(QStringLiteral("snackText")),
            QStringLiteral("Signature saved on this device only. The server did not accept the "
                           "signature (error 500)."),
            30000);
        screen->shoot(QStringLiteral("signature_editor_saved_locally_en"));
        // The local store kept the signature while the server text stayed empty.
        QCOMPARE(run(screen->store.readSignature(drita())), QStringLiteral("Drita\nTiranë"));
        QCOMPARE(serverRecord().value(QStringLiteral("text")).toString(), QString());

        // The dialog also closes after a save that stayed on this device.
        QTRY_VERIFY(!screen->find<QObject>(QStringLiteral("signatureEditorDialog")));
        QVERIFY(openEditor(*screen));
        // Reopening shows the locally kept signature.
        QTRY_COMPARE(screen->text(QStringLiteral("signatureTextField")), QStringLiteral("Drita\nTiranë"));
        screen->find(QStringLiteral("signatureTextField"))->setProperty("text", QStringLiteral("Not kept"));
        // After the text is changed, Cancel leaves the stored signature as it was.
        QVERIFY(screen->click(QStringLiteral("signatureCancel")));
        QTRY_VERIFY(!screen->find<QObject>(QStringLiteral("signatureEditorDialog")));
        QCOMPARE(run(screen->store.readSignature(drita())), QStringLiteral("Drita\nTiranë"));
    }
};

QTEST_MAIN(TestSignatureEditorDialog)
#include "tst_signature_editor_dialog.moc"
