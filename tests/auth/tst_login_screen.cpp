// The sign-in screen and the add-account dialog as a user meets them: the root screen mounted offscreen
// over the real keyring (gnome-keyring on a private bus) and the demo provider's provisioning API, driven
// by objectName. Saves screenshots of both layouts in both languages and of the dialog.
#include "features/auth/login_texts.h"
#include "foundation/account/stored_account.h"
#include "foundation/localization.h"
#include "support/demo_provider_fixture.h"
#include "support/keyring_fixture.h"
#include "support/root_screen_fixture.h"
#include "support/run_task.h"
#include "support/test_env.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using TestTask::run;

namespace {

// Time allowed for a full sign-in in the QTRY waits: the login request, the keyring write and the
// switch of the gate.
constexpr int kSignInTimeoutMs = 30000;

// One root screen in its own window over the real secure store, with its own data folder.
struct Screen : RootScreenFixture {
    using RootScreenFixture::RootScreenFixture;
    // The order matters. First it waits for the mailbox view model to stop being busy, then it
    // removes every stored account, then it resets the language. Each later screen thus starts
    // with an empty keyring and English texts.
    ~Screen()
    {
        // The mailbox screen's start-up reads the keyring and the mail servers: let it finish first.
        if (QObject *mailbox = find<QObject>(QStringLiteral("mailHomePage"))) {
            (void)QTest::qWaitFor(
                [mailbox] {
                    // A missing view model counts as finished. The wait's result is ignored, so a
                    // view model still busy after 30 s does not fail the destructor.
                    QObject *vm = mailbox->property("vm").value<QObject *>();
                    return !vm || !vm->property("busy").toBool();
                },
                30000);
        }
        // Leave the keyring empty for the next screen.
        for (const StoredAccount &account : run(store.readAccounts()))
            run(store.removeAccount(account.email));
        AppText::use(QStringLiteral("en"));
    }
    // Searches the QObject tree under the root first. Items created by Repeater delegates are not
    // found there, so it falls back to walking the visual item tree from the window's content
    // item. It returns null before a root exists.
    template <typename T = QQuickItem> T *find(const QString &name) const
    {
        if (!root)
            return nullptr;
        if (T *found = root->findChild<T *>(name))
            return found;
        return qobject_cast<T *>(findVisual(window.contentItem(), name)); // Repeater delegates
    }
    // Depth-first search over childItems that returns the first item whose objectName matches, the
    // starting item included.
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
    QString text(const QString &name) const
    {
        QObject *item = find<QObject>(name);
        // A missing item yields a marker text that contains its name. A failed QCOMPARE then shows
        // which object was absent, instead of dereferencing null.
        return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
    }
    // Types into a field and, for the password, presses Enter there.
    void type(const QString &fieldName, const QString &value, bool pressEnter = false)
    {
        QQuickItem *field = find(fieldName);
        QVERIFY2(field, qPrintable(fieldName));
        // The text is set as a property rather than typed key by key; only Enter is sent as a real
        // key event.
        field->setProperty("text", value);
        if (pressEnter) {
            field->forceActiveFocus();
            // The Return key goes to whichever item holds focus in the window, so the field must
            // really have focus before the key is sent.
            QTRY_VERIFY(field->hasActiveFocus());
            QTest::keyClick(&window, Qt::Key_Return);
        }
    }
    void shoot(const QString &name)
    {
        // The window is grabbed as rendered and saved as <name>.png in the test environment's
        // screenshot folder.
        const QImage image = window.grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(TestEnv::screenshotDir() + QStringLiteral("/") + name + QStringLiteral(".png")));
    }
};

} // namespace

class TestLoginScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<KeyringFixture> m_keyring;
    // A single demo provider is started once in initTestCase and shared by every case.
    DemoProviderFixture m_provider;

    AppConfig config() const { return RootScreenFixture::configFor(m_provider); }
    // Mounts the root screen in a shown window, not yet restored.
    std::unique_ptr<Screen> mountedScreen(const QString &language, QSize size = QSize(1280, 800))
    {
        // Returns null instead of failing, so each caller can QVERIFY the pointer. Null means the
        // QML root did not load or the window was never exposed.
        auto screen = std::make_unique<Screen>(config(), language, size);
        if (!screen->root)
            return nullptr;
        screen->window.show();
        if (!QTest::qWaitForWindowExposed(&screen->window))
            return nullptr;
        return screen;
    }
    // Restores and waits for the sign-in screen.
    static bool showSignIn(Screen &screen)
    {
        screen.app->start();
        // Waits up to 15 s for the gate to become signIn, then for the email field to exist,
        // because the gate can change before the page's items are created.
        return QTest::qWaitFor([&] { return screen.app->gate() == QLatin1String("signIn"); }, 15000) &&
               QTest::qWaitFor([&] { return screen.find(QStringLiteral("loginEmailField")) != nullptr; });
    }
    std::unique_ptr<Screen> signInScreen(const QString &language, QSize size = QSize(1280, 800))
    {
        auto screen = mountedScreen(language, size);
        if (!screen || !showSignIn(*screen))
            return nullptr;
        return screen;
    }
    // The add-account dialog opened over the root screen, as the mailbox opens it; the returned host
    // item's "result" becomes "true" or "false" when the dialog is done.
    static QObject *openDialog(Screen &screen)
    {
        screen.app->start();
        QQmlComponent component(&screen.engine);
        // Inline QML wraps AddAccountDialog in an Item. Its result string stays empty until onDone
        // writes String(added), which gives the test a property to poll. The qrc URL gives the
        // component its base URL.
        component.setData(
            "import QtQuick\nimport Vontari\n"
            "Item {\n"
            "  id: host\n"
            "  anchors.fill: parent\n"
            "  required property VontariMailApp app\n"
            "  property string result: \"\"\n"
            "  AddAccountDialog { app: host.app; onDone: added => host.result = String(added) }\n"
            "}\n",
            QUrl(QStringLiteral("qrc:/tests/dialog_host.qml")));
        if (!component.isReady()) {
            qWarning() << component.errorString();
            return nullptr;
        }
        // app is a required property, so it has to be supplied at creation time.
        QObject *object = component.createWithInitialProperties(
            {{QStringLiteral("app"), QVariant::fromValue(screen.app.get())}});
        auto *item = qobject_cast<QQuickItem *>(object);
        if (!item)
            return nullptr;
        // The QObject parent is the root, so the item is destroyed with the screen. The visual
        // parent is the window's content item, with z 10 so it draws above the root screen.
        item->setParent(screen.root);
        item->setParentItem(screen.window.contentItem());
        item->setZ(10);
        QObject *dialog = item->findChild<QObject *>(QStringLiteral("addAccountDialog"));
        // The dialog is opened by invoking its open method by name. A missing dialog or a failed
        // invocation makes the helper return null.
        if (!dialog || !QMetaObject::invokeMethod(dialog, "open"))
            return nullptr;
        // The email field's appearance is taken as the sign that the dialog has actually opened.
        if (!QTest::qWaitFor([&] { return screen.find(QStringLiteral("addAccountEmailField")) != nullptr; }))
            return nullptr;
        return item;
    }

private slots:
    void initTestCase()
    {
        // The style must be chosen before any QML engine loads controls.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        m_keyring = std::make_unique<KeyringFixture>(KeyringFixture::Mode::withSecretService);
        QVERIFY2(m_keyring->start(), qPrintable(m_keyring->error()));
        QVERIFY2(m_provider.start(5), qPrintable(m_provider.errorString()));
    }
    // Faults such as the forced login answer in serverSpellingIsStored would otherwise change
    // later cases.
    void cleanup() { m_provider.clearFaults(); }

    void signInReachesTheMailbox()
    {
        auto screen = signInScreen(QStringLiteral("en"));
        QVERIFY(screen);
        // Leading blanks and upper case are typed. The stored email checked below equals the
        // provider's spelling.
        screen->type(QStringLiteral("loginEmailField"), QStringLiteral("  ") + m_provider.email().toUpper());
        screen->type(QStringLiteral("loginPasswordField"), m_provider.password(), true);
        // Enter in the password field submits the form.
        QTRY_COMPARE_WITH_TIMEOUT(screen->app->gate(), QStringLiteral("mailbox"), kSignInTimeoutMs);

        const QList<StoredAccount> accounts = run(screen->store.readAccounts());
        QCOMPARE(accounts.size(), 1);
        QCOMPARE(accounts.first().email, m_provider.email());
        QCOMPARE(accounts.first().mailPassword, m_provider.password());
        QCOMPARE(accounts.first().imapHost, m_provider.mailHost());
        QVERIFY(!accounts.first().accessToken.isEmpty());
        // The signed-in account also becomes the active one.
        QCOMPARE(run(screen->store.readActiveEmail()), std::optional<QString>(m_provider.email()));
    }

    void wrongPasswordShowsTheServersText_data()
    {
        QTest::addColumn<QString>("language");
        // Each row runs the case in one language. The expected error is the server's own text, so
        // it is the same for both.
        QTest::newRow("en") << "en";
        QTest::newRow("sq") << "sq";
    }
    void wrongPasswordShowsTheServersText()
    {
        QFETCH(QString, language);
        auto screen = signInScreen(language);
        QVERIFY(screen);
        // The banner starts hidden and only shows once the server refuses the sign-in.
        QVERIFY(!screen->find(QStringLiteral("loginErrorBanner"))->isVisible());
        screen->type(QStringLiteral("loginEmailField"), m_provider.email());
        screen->type(QStringLiteral("loginPasswordField"), QStringLiteral("not-the-password"), true);
        QTRY_COMPARE_WITH_TIMEOUT(screen->text(QStringLiteral("loginErrorText")),
                                  QStringLiteral("Incorrect email or password."), kSignInTimeoutMs);
        QTRY_VERIFY(screen->find(QStringLiteral("loginErrorBanner"))->isVisible());
        // The submit button is enabled again after the failure, so the user can retry.
        QVERIFY(screen->find(QStringLiteral("loginSubmitButton"))->isEnabled());
        QCOMPARE(screen->app->gate(), QStringLiteral("signIn"));
        // A refused sign-in stores nothing in the keyring.
        QVERIFY(run(screen->store.readAccounts()).isEmpty());
        screen->shoot(QStringLiteral("login_error_") + language);
    }

    void validationShownOnSubmitOnly()
    {
        auto screen = signInScreen(QStringLiteral("sq"));
        QVERIFY(screen);
        QVERIFY(!screen->find(QStringLiteral("loginEmailFieldError"))->isVisible());
        screen->type(QStringLiteral("loginEmailField"), QStringLiteral("ana"));
        // An empty password is submitted with an address that has no at sign, so both field errors
        // appear, in Albanian.
        screen->type(QStringLiteral("loginPasswordField"), QString(), true);
        QTRY_COMPARE(screen->text(QStringLiteral("loginEmailFieldError")),
                     QStringLiteral("Vendos një adresë emaili të vlefshme."));
        QCOMPARE(screen->text(QStringLiteral("loginPasswordFieldError")),
                 QStringLiteral("Vendos password-in."));
        QTRY_VERIFY(screen->find(QStringLiteral("loginEmailFieldError"))->isVisible());
    }

    void serverSpellingIsStored()
    {
        // A mixed-case spelling returned by the server that differs from the lower-case address
        // the test types.
        const QString spelled = QStringLiteral("Demo.User@Vontari.Test");
        QJsonObject imap{
            {"host", m_provider.mailHost()}, {"port", m_provider.imapsPort()}, {"security", "ssl"}};
        QJsonObject smtp{
            {"host", m_provider.mailHost()}, {"port", m_provider.smtpsPort()}, {"security", "ssl"}};
        QJsonObject server{{"name", "Vontari Demo"}, {"type", "vontari"}, {"imap", imap}, {"smtp", smtp}};
        QJsonObject data{{"access_token", "spelled-token"},
                         {"email", spelled},
                         {"expires_at", "2030-01-01T00:00:00Z"},
                         {"server", server}};
        const QByteArray body = QJsonDocument(QJsonObject{{"ok", true}, {"data", data}}).toJson();
        // A status fault with code 200 and this body replaces the provider's answer on the login
        // path. The server block still points at the demo mail host and ports.
        QVERIFY(m_provider.addFault({{"path", "/api/login.php"},
                                     {"mode", "status"},
                                     {"status", 200},
                                     {"body", QString::fromUtf8(body)}}));

        auto screen = signInScreen(QStringLiteral("en"));
        QVERIFY(screen);
        screen->type(QStringLiteral("loginEmailField"), QStringLiteral("demo.user@vontari.test"));
        screen->type(QStringLiteral("loginPasswordField"), QStringLiteral("any"), true);
        QTRY_COMPARE_WITH_TIMEOUT(screen->app->gate(), QStringLiteral("mailbox"), kSignInTimeoutMs);
        const QList<StoredAccount> accounts = run(screen->store.readAccounts());
        QCOMPARE(accounts.size(), 1);
        // The account is stored under the server's spelling, not the typed one.
        QCOMPARE(accounts.first().email, spelled);
    }

    void layouts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("button");
        // Widths 1280 and 700 fall on either side of the 900 threshold used below.
        QTest::newRow("wide en") << "en" << 1280 << "Sign in to email";
        QTest::newRow("wide sq") << "sq" << 1280 << "Hyr në email";
        QTest::newRow("narrow en") << "en" << 700 << "Sign in to email";
        QTest::newRow("narrow sq") << "sq" << 700 << "Hyr në email";
    }
    void layouts()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        QFETCH(QString, button);
        auto screen = signInScreen(language, QSize(width, 800));
        QVERIFY(screen);
        // 900 is the wide-layout threshold; the view model test wideLayoutFrom900 checks the same
        // boundary.
        const bool wide = width >= 900;
        // The welcome texts are compared with the settings the app loaded, so the test holds
        // whatever the provider serves.
        const RemoteAppSettings &settings = screen->app->settings(); // the provider's login texts
        const bool albanian = language == QLatin1String("sq");
        QCOMPARE(screen->text(QStringLiteral("welcomeTitle")),
                 albanian ? settings.loginWelcomeTitleSq : settings.loginWelcomeTitleEn);
        QCOMPARE(screen->text(QStringLiteral("welcomeSubtitle")),
                 albanian ? settings.loginWelcomeSubtitleSq : settings.loginWelcomeSubtitleEn);
        QCOMPARE(screen->find(QStringLiteral("loginSubmitButton"))->property("text").toString(), button);
        // A wide window shows the hero panel and hides the logo above the form; a narrow window
        // does the reverse.
        QCOMPARE(screen->find(QStringLiteral("loginHero"))->isVisible(), wide);
        QCOMPARE(screen->find(QStringLiteral("formLogo"))->isVisible(), !wide);
        if (wide) {
            QCOMPARE(screen->text(QStringLiteral("heroHeadline")),
                     LoginTexts::fromSettings(settings).headline);
            // The headline must contain a real line break, not the escaped backslash-n form that
            // LoginTexts converts.
            QVERIFY(screen->text(QStringLiteral("heroHeadline")).contains(QLatin1Char('\n')));
            QVERIFY(!screen->text(QStringLiteral("heroHeadline")).contains(QStringLiteral("\\n")));
            QVERIFY(!screen->text(QStringLiteral("heroTagline")).isEmpty());
        }
        QCOMPARE(screen->find(QStringLiteral("loginSubmitButton"))->height(), 56.0);
        QVERIFY(screen->find(QStringLiteral("loginEmailField"))->width() <= 440.0);
        // Whichever logo shows, the provider's or the built-in one, it has its full size.
        const QList<QQuickItem *> logos = screen->root->findChildren<QQuickItem *>(
            QRegularExpression(QStringLiteral("^brand(Remote|Fallback)Image$")));
        // Passes if at least one of the remote and fallback logo images is visible and larger than
        // 40 by 20.
        QVERIFY(std::any_of(logos.begin(), logos.end(), [](const QQuickItem *logo) {
            return logo->isVisible() && logo->width() > 40 && logo->height() > 20;
        }));
        // For example, the wide English row saves login_wide_en.png.
        screen->shoot(QStringLiteral("login_%1_%2").arg(wide ? "wide" : "narrow", language));

        // The hero panel goes and the logo moves above the form when the window narrows.
        screen->window.resize(wide ? 800 : 1000, 800);
        // Resizing crosses the threshold: 1280 to 800 hides the hero panel, 700 to 1000 shows it.
        // QTRY waits for the layout to follow.
        QTRY_COMPARE(screen->find(QStringLiteral("loginHero"))->isVisible(), !wide);
        QTRY_COMPARE(screen->find(QStringLiteral("formLogo"))->isVisible(), wide);
    }

    void reauthChipSignsInAgain()
    {
        // The screen is mounted but not started, so the account can be saved and its secure copy
        // removed before the app restores.
        auto screen = mountedScreen(QStringLiteral("en"));
        QVERIFY(screen);
        StoredAccount account;
        account.email = m_provider.email();
        account.imapHost = m_provider.mailHost();
        account.mailPassword = m_provider.password();
        run(screen->store.saveAccount(account));
        // The secure store loses the account; the mirror file keeps it.
        run(screen->secure.remove(QStringLiteral("mail_accounts_v5_atomic")));
        run(screen->secure.remove(QStringLiteral("mail_accounts_v3")));
        SessionStore::forgetRememberedAccounts();
        QVERIFY(showSignIn(*screen));

        // An account found only in the mirror shows the reauth banner and fills the email field
        // with its address.
        QTRY_VERIFY(screen->find(QStringLiteral("reauthBanner"))->isVisible());
        QCOMPARE(screen->text(QStringLiteral("loginEmailField")), m_provider.email());
        screen->shoot(QStringLiteral("login_reauth_en"));

        // Another address is typed first, so the chip click is seen to refill the field.
        screen->type(QStringLiteral("loginEmailField"), QStringLiteral("someone@else.test"));
        QQuickItem *chip = screen->find(QStringLiteral("reauthChip0"));
        QVERIFY(chip);
        // The click lands 20 px in from the chip's left edge at half its height, mapped into
        // window coordinates.
        QTest::mouseClick(&screen->window, Qt::LeftButton, {},
                          chip->mapToScene(QPointF(20, chip->height() / 2)).toPoint());
        QTRY_COMPARE(screen->text(QStringLiteral("loginEmailField")), m_provider.email());
        screen->type(QStringLiteral("loginPasswordField"), m_provider.password(), true);
        QTRY_COMPARE_WITH_TIMEOUT(screen->app->gate(), QStringLiteral("mailbox"), kSignInTimeoutMs);
        // Signing in again leaves no account needing reauth.
        QVERIFY(run(screen->store.readAccountsNeedingReauth()).isEmpty());
    }

    void dialogAddsAnAccount()
    {
        auto screen = mountedScreen(QStringLiteral("en"));
        QVERIFY(screen);
        QObject *host = openDialog(*screen);
        QVERIFY(host);
        // The leading blank must be trimmed: the stored email below equals secondEmail exactly.
        screen->type(QStringLiteral("addAccountEmailField"), QStringLiteral(" ") + m_provider.secondEmail());
        screen->type(QStringLiteral("addAccountPasswordField"), m_provider.secondPassword(), true);
        // A second Enter while busy does nothing; the close button is disabled.
        QTest::keyClick(&screen->window, Qt::Key_Return);
        // This is checked right after the extra Enter, while the first submit is still running.
        QVERIFY(!screen->find(QStringLiteral("addAccountClose"))->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(host->property("result").toString(), QStringLiteral("true"),
                                  kSignInTimeoutMs);
        const QList<StoredAccount> accounts = run(screen->store.readAccounts());
        // A single account shows that the extra Enter did not submit a second time. The keyring
        // was emptied by the previous screen's destructor.
        QCOMPARE(accounts.size(), 1);
        QCOMPARE(accounts.first().email, m_provider.secondEmail());
    }

    void dialogShowsErrorsAndCloses_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("emailError");
        QTest::newRow("en") << "en"
                            << "Enter a valid email address.";
        QTest::newRow("sq") << "sq"
                            << "Shkruaj një email të vlefshëm.";
    }
    void dialogShowsErrorsAndCloses()
    {
        QFETCH(QString, language);
        QFETCH(QString, emailError);
        auto screen = mountedScreen(language);
        QVERIFY(screen);
        QObject *host = openDialog(*screen);
        QVERIFY(host);
        // The email field receives focus when the dialog opens.
        QTRY_VERIFY(screen->find(QStringLiteral("addAccountEmailField"))->hasActiveFocus());
        screen->shoot(QStringLiteral("add_account_") + language);

        // The address has no dot in its domain. The dialog rejects this, while the sign-in page
        // accepts it. The dialog's Albanian error text also differs from the page's.
        screen->type(QStringLiteral("addAccountEmailField"), QStringLiteral("ana@host"));
        screen->type(QStringLiteral("addAccountPasswordField"), QString(), true);
        QTRY_COMPARE(screen->text(QStringLiteral("addAccountEmailFieldError")), emailError);

        screen->type(QStringLiteral("addAccountEmailField"), m_provider.email());
        screen->type(QStringLiteral("addAccountPasswordField"), QStringLiteral("wrong"), true);
        QTRY_COMPARE_WITH_TIMEOUT(screen->text(QStringLiteral("addAccountErrorText")),
                                  QStringLiteral("Incorrect email or password."), kSignInTimeoutMs);
        // The close button is enabled again once the request has failed.
        QTRY_VERIFY(screen->find(QStringLiteral("addAccountClose"))->isEnabled());
        screen->shoot(QStringLiteral("add_account_error_") + language);

        // The clicked signal is invoked directly instead of a mouse click. A result of "false"
        // means the dialog closed without adding an account.
        QVERIFY(QMetaObject::invokeMethod(screen->find(QStringLiteral("addAccountClose")), "clicked"));
        QTRY_COMPARE(host->property("result").toString(), QStringLiteral("false"));
    }
};

// QTEST_MAIN creates a full GUI application, which windows and QML need.
QTEST_MAIN(TestLoginScreen)
#include "tst_login_screen.moc"
