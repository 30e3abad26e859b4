/*
 * Drives the lock screen and the security settings page through QML in a shown window, in English
 * and Albanian, and saves screenshots of each state. Harness owns the in-memory store, the app
 * object, the QML engine and the window. Each test first fills the store, using a separate
 * LocalSecurityService to set a PIN or record failures, then mounts a screen and starts the app,
 * which reads that state. Interaction goes through objectName: fields are typed into by setting
 * their text property, buttons get a real mouse click at their centre, and texts are compared with
 * the expected string in the current language.
 */
#include "app.h"
#include "features/lock/security_settings_view_model.h"
#include "features/shell/vontari_mail_app.h"
#include "foundation/account/account_engine.h"
#include "foundation/localization.h"
#include "foundation/security/local_security_service.h"
#include "foundation/security/pin_hash.h"
#include "foundation/session_store.h"
#include "foundation/storage/account_mirror.h"
#include "shell/scripted_settings_source.h"
#include "support/material_icon_check.h"
#include "support/memory_secure_store.h"
#include "support/run_task.h"
#include "support/test_env.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using TestTask::run;

namespace {

const QString kHashKey = QStringLiteral("security_pin_hash_v1");

// A minimal stored account, so starting the app goes past sign-in to the lock or the mailbox.
StoredAccount account()
{
    StoredAccount a;
    a.email = QStringLiteral("ana@vontari.test");
    a.imapHost = QStringLiteral("imap.example.com");
    a.imapPort = 993;
    a.mailPassword = QStringLiteral("secret");
    return a;
}

// Depth-first search that returns the first visible item with the given objectName, or nullptr.
QQuickItem *findVisible(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name && item->isVisible())
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findVisible(child, name))
            return found;
    }
    return nullptr;
}

// The root state over an in-memory secure store in a window of its own (no mail session: the mailbox
// below the lock shows nothing), in one language.
struct Harness {
    // Declaration order matters: dir is built before the mirror lambda needs it, secure and mirror
    // before store, store before accounts. In reverse, window and engine are destroyed before app,
    // so QML objects that use app go first.
    QTemporaryDir dir;
    MemorySecureStore secure;
    AccountMirror mirror{[this] { return dir.path(); }};
    SessionStore store{secure, mirror};
    AccountEngine accounts{store};
    ScriptedSettingsSource source;
    std::unique_ptr<VontariMailApp> app;
    QQmlEngine engine;
    QQuickWindow window;
    QQuickItem *root = nullptr;
    QString language;

    explicit Harness(const QString &lang) : language(lang)
    {
        // Clears accounts remembered by earlier tests. AppText::use sets the language for the
        // whole process, so the destructor returns it to English for the next test.
        SessionStore::forgetRememberedAccounts();
        AppText::use(lang);
        app = std::make_unique<VontariMailApp>(store, source, accounts, lang);
        engine.addImportPath(QStringLiteral("qrc:/"));
        window.resize(1100, 700);
    }
    ~Harness() { AppText::use(QStringLiteral("en")); }

    void mountRoot()
    {
        root = mountRootScreen(engine, window, *app);
        window.show();
    }
    // A page of the lock folder alone, given the app.
    QQuickItem *mountPage(const QString &file)
    {
        // Loads one lock page from resources with app as an initial property. If loading fails,
        // the error is logged and nullptr is returned, which the caller's QVERIFY reports.
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Vontari/features/lock/") + file));
        if (!component.isReady())
            qWarning() << component.errorString();
        root = qobject_cast<QQuickItem *>(
            component.createWithInitialProperties({{QStringLiteral("app"), QVariant::fromValue(app.get())}}));
        if (!root)
            return nullptr;
        // Sets the page's translation flag to match the harness language, so its texts are in the
        // same language as the expected strings.
        QQmlExpression(qmlContext(root), root,
                       QStringLiteral("AppTranslation.albanian = ") + (language == QLatin1String("sq")
                                                                           ? QStringLiteral("true")
                                                                           : QStringLiteral("false")))
            .evaluate();
        // The window becomes the QObject parent, so the page is deleted with it, and the content
        // item becomes the visual parent, so the page is drawn at window size.
        root->setParent(&window);
        root->setParentItem(window.contentItem());
        root->setSize(window.size());
        window.show();
        return root;
    }
    void start()
    {
        app->start();
        // start may finish asynchronously, so this polls until loading is false.
        QTRY_VERIFY(!app->loading());
    }
    QQuickItem *find(const QString &name) const { return findVisible(window.contentItem(), name); }
    // Whether the popup of that name (a QObject, not an item) is open.
    bool popupOpen(const QString &name) const
    {
        // Popups are QObjects outside the item tree, so they are found among root's children by
        // name and their visible property is read.
        QObject *popup = root ? root->findChild<QObject *>(name) : nullptr;
        return popup && popup->property("visible").toBool();
    }
    QString text(const QString &name) const
    {
        QQuickItem *item = find(name);
        // A missing item gives a placeholder naming it, so comparing with an empty string (as for
        // a cleared field) fails rather than passing by chance.
        return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
    }
    bool click(const QString &name)
    {
        // Waits up to 5 seconds for the item to exist and be enabled; false means it never became
        // clickable.
        if (!QTest::qWaitFor([&] { return find(name) && find(name)->isEnabled(); }, 5000))
            return false;
        QQuickItem *item = find(name);
        // The centre is mapped to scene coordinates and clicked through the window, so the QML
        // handlers run as they would for a user.
        const QPointF center = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&window, Qt::LeftButton, {}, center.toPoint());
        return true;
    }
    bool type(const QString &field, const QString &text)
    {
        QQuickItem *item = find(field);
        if (!item)
            return false;
        // Sets the text property directly, without key events.
        item->setProperty("text", text);
        return true;
    }
    void shoot(const QString &name)
    {
        // Gives the scene a moment to render before grabbing; files are named after the state and
        // the language.
        QTest::qWait(50);
        const QImage image = window.grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(TestEnv::screenshotDir() + QStringLiteral("/%1_%2.png").arg(name, language)));
    }
    bool sq() const { return language == QLatin1String("sq"); }
    // Picks the English or Albanian literal for the current language; both are written out in
    // UTF-8.
    QString tr(const char *en, const char *sqText) const
    {
        return sq() ? QString::fromUtf8(sqText) : QString::fromUtf8(en);
    }
};

} // namespace

// The lock over the root screen and the security settings, offscreen in both languages with screenshots.
class TestLockScreen : public QObject {
    Q_OBJECT

private slots:
    // Set once before any QML loads, because the style applies to components created afterwards.
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Material")); }

    // Shared by the tests that run in both languages.
    void languages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("sq") << "sq";
    }

    void lockCoversTheRootAndUnlocks_data() { languages_data(); }
    void lockCoversTheRootAndUnlocks()
    {
        QFETCH(QString, language);
        Harness h(language);
        run(h.store.saveAccount(account()));
        LocalSecurityService security(h.store);
        run(security.setPin(QStringLiteral("2468")));
        // Keeps the stored preferences, including the pinEnabled that setPin wrote, and turns on
        // the second option, so start opens the lock gate.
        run(h.store.saveSecurityPreferences(run(h.store.readSecurityPreferences()).copyWith({}, true)));
        h.mountRoot();
        QVERIFY(h.root);
        h.start();
        QCOMPARE(h.app->gate(), QStringLiteral("appLock"));
        QTRY_VERIFY(h.find(QStringLiteral("appLockPage")));
        QVERIFY(iconsWithoutGlyph(h.window.contentItem()).isEmpty());
        QCOMPARE(h.text(QStringLiteral("appLockUnlock")), h.tr("Unlock", "Shkyç"));
        h.shoot(QStringLiteral("lock"));

        // "12a4" is malformed and gets the format message; "1111" is well formed but wrong, gets
        // its own message and clears the field.
        QVERIFY(h.type(QStringLiteral("appLockPin"), QStringLiteral("12a4")));
        QVERIFY(h.click(QStringLiteral("appLockUnlock")));
        QTRY_COMPARE(h.text(QStringLiteral("appLockPinError")),
                     h.tr("Enter your 4–8 digit PIN.", "Vendos PIN-in me 4–8 shifra."));

        QVERIFY(h.type(QStringLiteral("appLockPin"), QStringLiteral("1111")));
        QVERIFY(h.click(QStringLiteral("appLockUnlock")));
        QTRY_COMPARE(h.text(QStringLiteral("appLockPinError")), h.tr("Incorrect PIN.", "PIN i pasaktë."));
        QCOMPARE(h.text(QStringLiteral("appLockPin")), QString()); // cleared
        h.shoot(QStringLiteral("lock_wrong"));
        QCOMPARE(h.app->gate(), QStringLiteral("appLock"));

        // Surrounding spaces are trimmed, so this opens the lock and the gate moves to the
        // mailbox.
        QVERIFY(h.type(QStringLiteral("appLockPin"), QStringLiteral(" 2468 ")));
        QVERIFY(h.click(QStringLiteral("appLockUnlock")));
        QTRY_COMPARE(h.app->gate(), QStringLiteral("mailbox"));
        QTRY_VERIFY(!h.find(QStringLiteral("appLockPage")));
    }

    // Five failures recorded before start begin a 30-second wait. The app's own service reads the
    // stored record, shows the wait message and disables Unlock.
    void waitAfterWrongPinsIsShown()
    {
        Harness h(QStringLiteral("en"));
        run(h.store.saveAccount(account()));
        LocalSecurityService security(h.store);
        run(security.setPin(QStringLiteral("2468")));
        for (int i = 0; i < 5; ++i)
            run(security.verifyPin(QStringLiteral("0000")));
        run(h.store.saveSecurityPreferences(run(h.store.readSecurityPreferences()).copyWith({}, true)));
        h.mountRoot();
        h.start();
        // A restart during the wait still shows it, and Unlock waits with it.
        QTRY_VERIFY(
            h.text(QStringLiteral("appLockPinError")).startsWith(QLatin1String("Too many wrong PINs.")));
        QVERIFY(!h.find(QStringLiteral("appLockUnlock"))->isEnabled());
        h.shoot(QStringLiteral("lock_wait"));
    }

    // Confirming the forgotten-PIN dialog emits exactly one sign-out request. The hash is removed
    // only once the last account is gone and onLogout has moved the gate to signIn; pinEnabled is
    // then off.
    void forgottenPinAsksFirst()
    {
        Harness h(QStringLiteral("en"));
        run(h.store.saveAccount(account()));
        LocalSecurityService security(h.store);
        run(security.setPin(QStringLiteral("2468")));
        run(h.store.saveSecurityPreferences(run(h.store.readSecurityPreferences()).copyWith({}, true)));
        h.mountRoot();
        h.start();
        QSignalSpy signOut(h.app.get(), &VontariMailApp::signOutAllRequested);
        QVERIFY(h.click(QStringLiteral("appLockForgot")));
        QTRY_VERIFY(h.popupOpen(QStringLiteral("forgotPinDialog")));
        h.shoot(QStringLiteral("lock_forgot"));
        QVERIFY(h.click(QStringLiteral("forgotPinConfirm")));
        QTRY_COMPARE(signOut.count(), 1);
        // The PIN stays until no account is left, so it never opens the lock by itself.
        QVERIFY(h.secure.contains(kHashKey));
        run(h.store.removeAccount(account().email));
        h.app->onLogout();
        QTRY_COMPARE(h.app->gate(), QStringLiteral("signIn"));
        QTRY_VERIFY(!h.secure.contains(kHashKey));
        QVERIFY(!run(h.store.readSecurityPreferences()).pinEnabled);
    }

    // The preferences claim a PIN but no hash exists, so start goes to the mailbox and the app
    // reports the PIN off.
    void aLostHashNeverLocks()
    {
        Harness h(QStringLiteral("en"));
        run(h.store.saveAccount(account()));
        run(h.store.saveSecurityPreferences(SecurityPreferences().copyWith(true, true)));
        h.start();
        QCOMPARE(h.app->gate(), QStringLiteral("mailbox"));
        QVERIFY(!h.app->security().pinEnabled);
    }

    void securitySettings_data() { languages_data(); }
    void securitySettings()
    {
        QFETCH(QString, language);
        Harness h(language);
        run(h.store.saveAccount(account()));
        h.start();
        QVERIFY(h.mountPage(QStringLiteral("SecuritySettingsPage.qml")));
        auto *model = h.root->findChild<SecuritySettingsViewModel *>(QStringLiteral("securitySettingsModel"));
        QVERIFY(model);
        QTRY_VERIFY(!model->loading());
        QCOMPARE(h.text(QStringLiteral("securityTitle")), h.tr("Client security", "Siguria e klientit"));
        // The lock-on-startup option stays disabled while no PIN is set.
        QVERIFY(!h.find(QStringLiteral("securityLockOnStartup"))->isEnabled());
        QVERIFY(iconsWithoutGlyph(h.window.contentItem()).isEmpty());
        h.shoot(QStringLiteral("security_off"));

        // On: a new PIN twice; mismatches and malformed PINs are refused in the dialog.
        QVERIFY(h.click(QStringLiteral("securityPinSwitch")));
        QTRY_VERIFY(h.popupOpen(QStringLiteral("pinDialog")));
        // Three digits fail the format check before the confirm field is compared.
        QVERIFY(h.type(QStringLiteral("pinDialogPin"), QStringLiteral("123")));
        QVERIFY(h.click(QStringLiteral("pinDialogSave")));
        QTRY_COMPARE(h.text(QStringLiteral("pinDialogPinError")),
                     h.tr("PIN must contain 4 to 8 digits.", "PIN-i duhet të ketë 4 deri në 8 shifra."));
        QVERIFY(h.type(QStringLiteral("pinDialogPin"), QStringLiteral("4711")));
        QVERIFY(h.type(QStringLiteral("pinDialogConfirm"), QStringLiteral("4712")));
        QVERIFY(h.click(QStringLiteral("pinDialogSave")));
        QTRY_COMPARE(h.text(QStringLiteral("pinDialogConfirmError")),
                     h.tr("PIN values do not match.", "PIN-et nuk përputhen."));
        h.shoot(QStringLiteral("security_pin_dialog"));
        QVERIFY(h.type(QStringLiteral("pinDialogConfirm"), QStringLiteral("4711")));
        // Created before the saving click so its emission is not missed. Each later wait needs a
        // new emission, and the long timeout leaves room for Argon2id hashing.
        QSignalSpy settled(model, &SecuritySettingsViewModel::settled);
        QVERIFY(h.click(QStringLiteral("pinDialogSave")));
        QVERIFY(settled.wait(30000));
        QVERIFY(model->pinEnabled());
        // The settings page and the root app share one app object, so the root's lock sees the
        // change without a restart.
        QVERIFY(h.app->security().pinEnabled); // the root's lock follows at once
        QCOMPARE(PinHash::formOf(h.secure.value(kHashKey)), PinHash::Form::argon2id);
        QTRY_VERIFY(h.find(QStringLiteral("securityLockOnStartup"))->isEnabled());

        model->setAutoLockMinutes(15);
        model->setLockOnStartup(true);
        // Preference saves are asynchronous, so the store is polled until it shows them.
        QTRY_COMPARE(run(h.store.readSecurityPreferences()).autoLockMinutes, 15);
        QTRY_VERIFY(run(h.store.readSecurityPreferences()).lockOnStartup);
        QCOMPARE(h.app->security().autoLockMinutes, 15);
        h.shoot(QStringLiteral("security_on"));

        // Off: the current PIN is asked; a wrong one leaves the switch on.
        QVERIFY(h.click(QStringLiteral("securityPinSwitch")));
        QTRY_VERIFY(h.popupOpen(QStringLiteral("pinDialog")));
        // Turning the PIN off asks only for the current PIN, with no confirm field.
        QVERIFY(!h.find(QStringLiteral("pinDialogConfirm")));
        QVERIFY(h.type(QStringLiteral("pinDialogPin"), QStringLiteral("9999")));
        QVERIFY(h.click(QStringLiteral("pinDialogSave")));
        QVERIFY(settled.wait(30000));
        // A wrong PIN shows a snackbar and leaves the switch on; the right one removes the hash
        // and turns the PIN off.
        QTRY_COMPARE(h.text(QStringLiteral("snackText")), h.tr("Incorrect PIN.", "PIN i pasaktë."));
        QVERIFY(model->pinEnabled());
        QVERIFY(h.click(QStringLiteral("securityPinSwitch")));
        QTRY_VERIFY(h.popupOpen(QStringLiteral("pinDialog")));
        QVERIFY(h.type(QStringLiteral("pinDialogPin"), QStringLiteral("4711")));
        QVERIFY(h.click(QStringLiteral("pinDialogSave")));
        QVERIFY(settled.wait(30000));
        QVERIFY(!model->pinEnabled());
        QVERIFY(!h.secure.contains(kHashKey));
        const SecurityPreferences stored = run(h.store.readSecurityPreferences());
        QVERIFY(!stored.pinEnabled);
        QCOMPARE(stored.autoLockMinutes, 15); // kept across off and on
    }
};

// The QML window needs a full GUI application.
QTEST_MAIN(TestLockScreen)
#include "tst_lock_screen.moc"
