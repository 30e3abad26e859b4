// The sign-in screen's and the add-account dialog's view models against a scripted provisioning API and
// an in-memory secure store.
#include "features/auth/add_account_view_model.h"
#include "features/auth/login_form_rules.h"
#include "features/auth/login_texts.h"
#include "features/auth/login_view_model.h"
#include "foundation/account/stored_account.h"
#include "foundation/api_client.h"
#include "foundation/localization.h"
#include "foundation/session_store.h"
#include "foundation/storage/account_mirror.h"
#include "login_responses.h"
#include "support/memory_secure_store.h"
#include "support/run_task.h"
#include "support/scripted_http_server.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using TestTask::run;

namespace {

// A provisioning API client over an in-memory secure store, talking to a scripted server.
QString closedPortUrl();

// Everything one view-model test needs. Members are built in declaration order, so the folder
// exists before the mirror, the mirror before the store, and the server before the constructor
// reads its base URL.
struct Harness {
    QTemporaryDir dir;
    MemorySecureStore secure;
    // The mirror asks for its folder through a lambda that captures this, so the path comes from
    // this harness's dir.
    AccountMirror mirror{[this] { return dir.path(); }};
    SessionStore store{secure, mirror};
    ScriptedHttpServer server;
    std::unique_ptr<ApiClient> api;

    // `unreachable`: the client talks to a loopback port where nothing listens any more.
    explicit Harness(bool unreachable = false)
    {
        // Clears account state remembered across harnesses, so a new harness does not see accounts
        // from an earlier test.
        SessionStore::forgetRememberedAccounts();
        AppConfig config;
        // When unreachable, the scripted server still exists but never receives a request.
        config.apiBaseUrl = unreachable ? closedPortUrl() : server.baseUrl();
        config.appKey = QStringLiteral("ab").repeated(32);
        config.installationIdPrefix = QStringLiteral("vontari-ins");
        api = std::make_unique<ApiClient>(config, store, secure);
    }
    std::unique_ptr<LoginViewModel> loginPage()
    {
        auto vm = std::make_unique<LoginViewModel>();
        // The sign-in page gets both the client and the store; the dialog gets only the client.
        vm->setServices(api.get(), &store);
        return vm;
    }
    std::unique_ptr<AddAccountViewModel> dialog()
    {
        auto vm = std::make_unique<AddAccountViewModel>();
        vm->setApiClient(api.get());
        return vm;
    }
    QStringList storedEmails()
    {
        QStringList emails;
        for (const StoredAccount &account : run(store.readAccounts()))
            emails << account.email;
        return emails;
    }
    // Accounts that survive only in the mirror: the secure store lost them.
    void keepOnlyInMirror(const QStringList &emails)
    {
        // Each account is first saved normally. The whole in-memory secure store is then wiped, so
        // the mirror alone still lists them, and the remembered state is dropped so that the next
        // read goes to storage.
        for (const QString &email : emails) {
            StoredAccount account;
            account.email = email;
            account.imapHost = QStringLiteral("imap.example.com");
            account.mailPassword = QStringLiteral("secret");
            run(store.saveAccount(account));
        }
        secure.values.clear();
        SessionStore::forgetRememberedAccounts();
    }
};

// Listening on port 0 gets a free loopback port from the system. The port number is read and the
// socket is closed, so the URL names a port where nothing listens.
QString closedPortUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

// Returns the email field of the JSON request body, or an empty string if the body is not a JSON
// object or lacks the field.
QString sentEmail(const ScriptedHttpServer::Request &request)
{
    return QJsonDocument::fromJson(request.body).object().value(QStringLiteral("email")).toString();
}

} // namespace

class TestLoginViewModels : public QObject {
    Q_OBJECT
private slots:
    // AppText::use changes state shared by every case, so the language is reset both before and
    // after each case.
    void init() { AppText::use(QStringLiteral("en")); }
    void cleanup() { AppText::use(QStringLiteral("en")); }

    void signInValidation_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("emailError");
        QTest::addColumn<QString>("passwordError");
        const QString badEn = QStringLiteral("Enter a valid email address.");
        const QString badSq = QStringLiteral("Vendos një adresë emaili të vlefshme.");
        const QString noPwEn = QStringLiteral("Enter your password.");
        const QString noPwSq = QStringLiteral("Vendos password-in.");
        QTest::newRow("both empty en") << "en"
                                       << ""
                                       << "" << badEn << noPwEn;
        QTest::newRow("both empty sq") << "sq"
                                       << ""
                                       << "" << badSq << noPwSq;
        QTest::newRow("no at sign") << "en"
                                    << "user.example.com"
                                    << "x" << badEn << "";
        QTest::newRow("4 characters with at") << "sq"
                                              << " a@bc "
                                              << "x" << badSq << "";
        QTest::newRow("5 characters with at") << "en"
                                              << "a@b.c"
                                              << ""
                                              << "" << noPwEn;
        QTest::newRow("no domain dot is fine here") << "en"
                                                    << "ana@host"
                                                    << "x"
                                                    << ""
                                                    << "";
        // A password of a single blank is not an error, so the sign-in password is not trimmed for
        // this check.
        QTest::newRow("blank password counts") << "sq"
                                               << "ana@host"
                                               << " "
                                               << ""
                                               << "";
    }
    void signInValidation()
    {
        QFETCH(QString, language);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, emailError);
        QFETCH(QString, passwordError);
        AppText::use(language);
        QCOMPARE(LoginFormRules::signInEmailError(email), emailError);
        QCOMPARE(LoginFormRules::signInPasswordError(password), passwordError);

        Harness h;
        auto vm = h.loginPage();
        vm->setEmail(email);
        vm->setPassword(password);
        // Validation runs inside submit, so the field errors are set by the time it returns.
        vm->submit();
        QCOMPARE(vm->emailError(), emailError);
        QCOMPARE(vm->passwordError(), passwordError);
        if (!emailError.isEmpty() || !passwordError.isEmpty()) {
            QVERIFY(!vm->busy());
            // qWait(0) lets queued events run, so a request started by mistake would reach the
            // server before the check.
            QTest::qWait(0);
            QVERIFY(h.server.requests.isEmpty());
        }
    }

    void addAccountValidation_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("emailError");
        QTest::addColumn<QString>("passwordError");
        const QString badEn = QStringLiteral("Enter a valid email address.");
        const QString badSq = QStringLiteral("Shkruaj një email të vlefshëm.");
        const QString noPwEn = QStringLiteral("Enter the password.");
        const QString noPwSq = QStringLiteral("Shkruaj fjalëkalimin.");
        QTest::newRow("both empty en") << "en"
                                       << ""
                                       << "" << badEn << noPwEn;
        QTest::newRow("both empty sq") << "sq"
                                       << ""
                                       << "" << badSq << noPwSq;
        // The dialog's rules are stricter: a dot in the domain, exactly one at sign and no inner
        // blanks. Surrounding blanks are trimmed before checking.
        QTest::newRow("no domain dot") << "en"
                                       << "ana@host"
                                       << "x" << badEn << "";
        QTest::newRow("two at signs") << "sq"
                                      << "a@b@c.d"
                                      << "x" << badSq << "";
        QTest::newRow("blank inside") << "en"
                                      << "an a@b.c"
                                      << "x" << badEn << "";
        QTest::newRow("surrounding blanks trimmed") << "en"
                                                    << "  ana@example.com "
                                                    << ""
                                                    << "" << noPwEn;
        QTest::newRow("valid") << "sq"
                               << "a@b.c"
                               << "x"
                               << ""
                               << "";
    }
    void addAccountValidation()
    {
        QFETCH(QString, language);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, emailError);
        QFETCH(QString, passwordError);
        AppText::use(language);
        QCOMPARE(LoginFormRules::addAccountEmailError(email), emailError);
        QCOMPARE(LoginFormRules::addAccountPasswordError(password), passwordError);

        Harness h;
        auto vm = h.dialog();
        vm->setEmail(email);
        vm->setPassword(password);
        vm->submit();
        QCOMPARE(vm->emailError(), emailError);
        QCOMPARE(vm->passwordError(), passwordError);
    }

    void signInStoresAccountAndReportsSuccess()
    {
        Harness h;
        // One queued answer; the scripted server answers requests in the order the answers were
        // queued.
        h.server.enqueueJson(200, LoginResponses::success("ana@example.com"));
        auto vm = h.loginPage();
        QSignalSpy loggedIn(vm.get(), &LoginViewModel::loggedIn);
        QSignalSpy changed(vm.get(), &LoginViewModel::changed);
        // The email goes out trimmed and lower-cased, as checked below. The password is sent and
        // stored exactly as typed, blanks included.
        vm->setEmail(QStringLiteral("  Ana@Example.COM "));
        vm->setPassword(QStringLiteral(" pass word "));
        vm->submit();
        // busy turns on inside submit, before any answer arrives.
        QVERIFY(vm->busy());
        QCOMPARE(vm->errorMessage(), QString());
        QVERIFY(loggedIn.wait());
        QVERIFY(!vm->busy());
        QCOMPARE(vm->errorMessage(), QString());
        QCOMPARE(sentEmail(h.server.requests.first()), QStringLiteral("ana@example.com"));
        const QList<StoredAccount> accounts = run(h.store.readAccounts());
        QCOMPARE(accounts.size(), 1);
        QCOMPARE(accounts.first().mailPassword, QStringLiteral(" pass word "));
    }

    void serverSpellingIsStored()
    {
        Harness h;
        // The server answers with a different capitalisation, and the dialog stores the server's
        // spelling.
        h.server.enqueueJson(200, LoginResponses::success("Ana.Berisha@Example.com"));
        auto vm = h.dialog();
        QSignalSpy finished(vm.get(), &AddAccountViewModel::finished);
        vm->setEmail(QStringLiteral(" ana.berisha@example.com"));
        vm->setPassword(QStringLiteral("pw"));
        vm->submit();
        QVERIFY(finished.wait());
        // The first argument of finished is true when an account was added.
        QCOMPARE(finished.first().at(0).toBool(), true);
        QCOMPARE(h.storedEmails(), QStringList{"Ana.Berisha@Example.com"});
    }

    // What the sign-in screen and the dialog show for each kind of failure.
    void failuresShown_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("unreachable");
        QTest::addColumn<bool>("storeFails");
        QTest::addColumn<QString>("signInText");
        QTest::addColumn<QString>("dialogText");
        // The sign-in page shows this one fixed text for every failure that has no server message,
        // in the English rows as well.
        const QString noConnection = QStringLiteral("Nuk u realizua lidhja me serverin.");
        const QString wrong = QStringLiteral("Incorrect email or password.");
        // When the server sends error text with a 401, both views show it unchanged in either
        // language.
        QTest::newRow("401 with error")
            << "en" << 401 << LoginResponses::kWrongPassword << false << false << wrong << wrong;
        QTest::newRow("401 with error sq")
            << "sq" << 401 << LoginResponses::kWrongPassword << false << false << wrong << wrong;
        // Without server text, both views show the localized generic sign-in failure text.
        QTest::newRow("401 without error en")
            << "en" << 401 << LoginResponses::kErrorWithoutText << false << false << "Sign-in failed."
            << "Sign-in failed.";
        QTest::newRow("500 without error sq")
            << "sq" << 500 << LoginResponses::kErrorWithoutText << false << false << "Login-i dështoi."
            << "Login-i dështoi.";
        // A body that is not JSON gives the invalid-response text whether the status is 200 or
        // 502.
        QTest::newRow("not json") << "en" << 200 << LoginResponses::kNotJson << false << false
                                  << "The server returned an invalid response."
                                  << "The server returned an invalid response.";
        QTest::newRow("not json sq") << "sq" << 502 << LoginResponses::kNotJson << false << false
                                     << "Serveri ktheu përgjigje të pavlefshme."
                                     << "Serveri ktheu përgjigje të pavlefshme.";
        // Here the dialog shows the specific failure text, while the sign-in page shows the fixed
        // connection text.
        QTest::newRow("without data") << "en" << 200 << LoginResponses::kWithoutData << false << false
                                      << noConnection << "Login response data mungon.";
        QTest::newRow("without server") << "en" << 200 << LoginResponses::kWithoutServer << false << false
                                        << noConnection << "Server data mungon.";
        // An empty dialog text means the row only checks that the dialog's message is non-empty.
        QTest::newRow("nothing listens") << "en" << 0 << QByteArray() << true << false << noConnection << "";
        // The server accepts, but writing the accounts key fails, so the account cannot be kept.
        QTest::newRow("store cannot keep the account")
            << "en" << 200 << LoginResponses::success("ana@example.com") << false << true << noConnection
            << "";
    }
    void failuresShown()
    {
        QFETCH(QString, language);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, unreachable);
        QFETCH(bool, storeFails);
        QFETCH(QString, signInText);
        QFETCH(QString, dialogText);
        AppText::use(language);
        Harness h(unreachable);
        // Each submit consumes one queued answer, so the same answer is queued once for the page
        // and once for the dialog.
        const auto respond = [&] { h.server.enqueue({status, "application/json", body}); };
        h.secure.failingWrites = storeFails ? QSet<QString>{"mail_accounts_v5_atomic"} : QSet<QString>{};

        respond();
        auto page = h.loginPage();
        QSignalSpy loggedIn(page.get(), &LoginViewModel::loggedIn);
        page->setEmail(QStringLiteral("ana@example.com"));
        page->setPassword(QStringLiteral("pw"));
        page->submit();
        QVERIFY(page->busy());
        // QTRY is needed because the answer and the store write finish asynchronously.
        QTRY_VERIFY(!page->busy());
        QCOMPARE(page->errorMessage(), signInText);
        QCOMPARE(loggedIn.count(), 0);

        respond();
        auto dialog = h.dialog();
        QSignalSpy finished(dialog.get(), &AddAccountViewModel::finished);
        dialog->setEmail(QStringLiteral("ana@example.com"));
        dialog->setPassword(QStringLiteral("pw"));
        dialog->submit();
        QTRY_VERIFY(!dialog->busy());
        if (dialogText.isEmpty()) // the failure's own text: whatever it is, never empty
            QVERIFY(!dialog->errorMessage().isEmpty());
        else
            QCOMPARE(dialog->errorMessage(), dialogText);
        // No raw exception prefix may reach the dialog's text.
        QVERIFY(!dialog->errorMessage().contains(QStringLiteral("Exception:")));
        QCOMPARE(finished.count(), 0);

        // There is no server to answer a retry when the address is unreachable.
        if (unreachable)
            return;
        // The next submit clears the error while it runs.
        h.server.enqueueJson(200, LoginResponses::success("ana@example.com"));
        // With the failing writes removed, the retry succeeds. errorMessage is already empty when
        // submit returns.
        h.secure.failingWrites.clear();
        page->submit();
        QCOMPARE(page->errorMessage(), QString());
        QVERIFY(loggedIn.wait());
    }

    void exceptionPrefixStripped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // The rows expect one leading word ending in Exception, followed by a colon and any
        // blanks, to be removed. It is removed only at the very start of the text and only once.
        QTest::newRow("bare Exception") << "Exception: boom"
                                        << "boom";
        QTest::newRow("named, many blanks") << "SocketException:   Connection refused"
                                            << "Connection refused";
        QTest::newRow("no blank") << "FormatException:bad"
                                  << "bad";
        QTest::newRow("only at the start") << "Error: Exception: x"
                                           << "Error: Exception: x";
        QTest::newRow("leading blank keeps it") << " Exception: x"
                                                << " Exception: x";
        QTest::newRow("plain text") << "Server data mungon."
                                    << "Server data mungon.";
        QTest::newRow("once") << "Exception: Exception: x"
                              << "Exception: x";
    }
    void exceptionPrefixStripped()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(LoginFormRules::withoutExceptionPrefix(text), shown);
    }

    void dialogIgnoresSubmitAndCloseWhileBusy()
    {
        Harness h;
        // The in-memory store answers later, so saving also finishes after submit returns while
        // the dialog is still busy.
        h.secure.answerLater = true;
        h.server.enqueueJson(200, LoginResponses::success("ana@example.com"));
        auto vm = h.dialog();
        QSignalSpy finished(vm.get(), &AddAccountViewModel::finished);
        vm->setEmail(QStringLiteral("ana@example.com"));
        vm->setPassword(QStringLiteral("pw"));
        vm->submit();
        QVERIFY(vm->busy());
        vm->submit(); // a second Enter while busy
        vm->close();  // the close button is disabled while busy
        QVERIFY(finished.wait());
        // Exactly one finished(true) and one request: the extra submit and the close were both
        // ignored while busy.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().at(0).toBool(), true);
        QCOMPARE(h.server.requests.size(), 1);
        QVERIFY(!vm->busy());

        // Once busy is over, close emits finished with false.
        vm->close();
        QCOMPARE(finished.size(), 2);
        QCOMPARE(finished.last().at(0).toBool(), false);
    }

    void signInIgnoresSecondSubmitWhileBusy()
    {
        Harness h;
        h.secure.answerLater = true;
        h.server.enqueueJson(200, LoginResponses::success("ana@example.com"));
        auto vm = h.loginPage();
        QSignalSpy loggedIn(vm.get(), &LoginViewModel::loggedIn);
        vm->setEmail(QStringLiteral("ana@example.com"));
        vm->setPassword(QStringLiteral("pw"));
        vm->submit();
        vm->submit();
        QVERIFY(loggedIn.wait());
        // A short extra wait lets a second loggedIn from the extra submit be counted if it were
        // sent.
        QTest::qWait(50);
        QCOMPARE(loggedIn.size(), 1);
        QCOMPARE(h.server.requests.size(), 1);
    }

    void passwordVisibilityToggles()
    {
        LoginViewModel vm;
        // Both the page and the dialog start with the password hidden.
        QVERIFY(vm.passwordHidden());
        vm.togglePasswordHidden();
        QVERIFY(!vm.passwordHidden());
        AddAccountViewModel dialog;
        QVERIFY(dialog.passwordHidden());
        dialog.togglePasswordHidden();
        QVERIFY(!dialog.passwordHidden());
    }

    void reauthListFillsAndForgets()
    {
        Harness h;
        h.keepOnlyInMirror({QStringLiteral("ana@example.com"), QStringLiteral("bob@example.com")});
        auto vm = h.loginPage();
        // Loading the reauth list fills an empty email field with the first account.
        run(vm->loadReauthAccounts());
        QCOMPARE(vm->reauthAccounts(), (QStringList{"ana@example.com", "bob@example.com"}));
        QCOMPARE(vm->email(), QStringLiteral("ana@example.com")); // blank field: the first account

        vm->setPassword(QStringLiteral("typed"));
        // Choosing an account replaces the email and clears any typed password.
        vm->chooseReauthAccount(QStringLiteral("bob@example.com"));
        QCOMPARE(vm->email(), QStringLiteral("bob@example.com"));
        QCOMPARE(vm->password(), QString());

        // Forgetting an account that the field does not show keeps the field.
        run(vm->_forgetReauthAccount(QStringLiteral("ANA@example.com")));
        QCOMPARE(vm->reauthAccounts(), QStringList{"bob@example.com"});
        QCOMPARE(vm->email(), QStringLiteral("bob@example.com"));

        // The only one left, shown in the field with other spelling: banner and field emptied.
        vm->setEmail(QStringLiteral(" Bob@Example.com "));
        run(vm->_forgetReauthAccount(QStringLiteral("bob@example.com")));
        QVERIFY(vm->reauthAccounts().isEmpty());
        QCOMPARE(vm->email(), QString());
        // Forgetting also removes the account from the store's list of accounts needing reauth.
        QVERIFY(run(h.store.readAccountsNeedingReauth()).isEmpty());
    }

    void reauthKeepsTypedAddress()
    {
        Harness h;
        h.keepOnlyInMirror({QStringLiteral("ana@example.com")});
        auto vm = h.loginPage();
        // An address typed before loading is kept; the reauth list does not overwrite it.
        vm->setEmail(QStringLiteral("cid@example.com"));
        run(vm->loadReauthAccounts());
        QCOMPARE(vm->reauthAccounts(), QStringList{"ana@example.com"});
        QCOMPARE(vm->email(), QStringLiteral("cid@example.com"));
    }

    void signingInAgainEndsReauth()
    {
        Harness h;
        h.keepOnlyInMirror({QStringLiteral("ana@example.com")});
        // The email field is filled from the reauth list, so only the password is set before
        // submitting.
        h.server.enqueueJson(200, LoginResponses::success("ana@example.com"));
        auto vm = h.loginPage();
        run(vm->loadReauthAccounts());
        vm->setPassword(QStringLiteral("pw"));
        QSignalSpy loggedIn(vm.get(), &LoginViewModel::loggedIn);
        vm->submit();
        QVERIFY(loggedIn.wait());
        QVERIFY(run(h.store.readAccountsNeedingReauth()).isEmpty());
        // A new page finds nothing to reauth and leaves the field blank.
        auto fresh = h.loginPage();
        run(fresh->loadReauthAccounts());
        QVERIFY(fresh->reauthAccounts().isEmpty());
        QCOMPARE(fresh->email(), QString());
    }

    void loginTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("tagline");
        QTest::addColumn<QString>("shownHeadline");
        QTest::addColumn<QString>("shownTagline");
        // Empty provider texts fall back to built-in texts in the current language. A literal
        // backslash-n in the headline becomes a real line break.
        QTest::newRow("fallback en") << "en"
                                     << ""
                                     << ""
                                     << "Your email.\nA new experience."
                                     << "A clean inbox, fast search and all accounts in one app.";
        QTest::newRow("fallback sq")
            << "sq"
            << ""
            << ""
            << "Emaili yt.\nNjë eksperiencë e re."
            << "Inbox i pastër, kërkim i shpejtë dhe të gjitha llogaritë në një aplikacion.";
        QTest::newRow("backslash-n breaks the line") << "en"
                                                     << "One\\nTwo\\nThree"
                                                     << "Fast."
                                                     << "One\nTwo\nThree"
                                                     << "Fast.";
        QTest::newRow("own texts sq") << "sq"
                                      << "Posta jote"
                                      << "Shpejt."
                                      << "Posta jote"
                                      << "Shpejt.";
    }
    void loginTexts()
    {
        QFETCH(QString, language);
        QFETCH(QString, headline);
        QFETCH(QString, tagline);
        QFETCH(QString, shownHeadline);
        QFETCH(QString, shownTagline);
        AppText::use(language);
        // Starts from the built-in defaults and overwrites only the current language's headline
        // and tagline.
        RemoteAppSettings settings = RemoteAppSettings::builtInDefaults();
        (language == QLatin1String("sq") ? settings.loginHeadlineSq : settings.loginHeadlineEn) = headline;
        (language == QLatin1String("sq") ? settings.loginTaglineSq : settings.loginTaglineEn) = tagline;
        // The other language's texts never leak in.
        (language == QLatin1String("sq") ? settings.loginHeadlineEn : settings.loginHeadlineSq) =
            QStringLiteral("other");

        LoginViewModel vm;
        vm.setSettings(settings, false);
        QCOMPARE(vm.headline(), shownHeadline);
        QCOMPARE(vm.tagline(), shownTagline);
        QCOMPARE(vm.welcomeTitle(), language == QLatin1String("sq") ? settings.loginWelcomeTitleSq
                                                                    : settings.loginWelcomeTitleEn);
        QCOMPARE(vm.welcomeSubtitle(), language == QLatin1String("sq") ? settings.loginWelcomeSubtitleSq
                                                                       : settings.loginWelcomeSubtitleEn);
    }

    void brandLogo_data()
    {
        QTest::addColumn<QString>("lightUrl");
        QTest::addColumn<QString>("darkUrl");
        QTest::addColumn<bool>("onDark");
        QTest::addColumn<bool>("darkTheme");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("fallback");
        const QString white = QStringLiteral("qrc:/Vontari/assets/branding/logo_white.png");
        const QString color = QStringLiteral("qrc:/Vontari/assets/branding/logo_color.png");
        // Being on the dark hero panel or using a dark theme picks the dark address and the white
        // fallback; otherwise the light address and the colour fallback are used. Empty addresses
        // give an empty URL, but a fallback is still chosen.
        QTest::newRow("light form") << "https://l"
                                    << "https://d" << false << false << "https://l" << color;
        QTest::newRow("hero panel") << "https://l"
                                    << "https://d" << true << false << "https://d" << white;
        QTest::newRow("dark theme") << "https://l"
                                    << "https://d" << false << true << "https://d" << white;
        QTest::newRow("no addresses") << ""
                                      << "" << false << false << "" << color;
    }
    void brandLogo()
    {
        QFETCH(QString, lightUrl);
        QFETCH(QString, darkUrl);
        QFETCH(bool, onDark);
        QFETCH(bool, darkTheme);
        QFETCH(QString, url);
        QFETCH(QString, fallback);
        // Default-constructed settings with only the two logo addresses set.
        RemoteAppSettings settings;
        settings.logoLightUrl = lightUrl;
        settings.logoDarkUrl = darkUrl;
        QCOMPARE(brandLogoUrl(settings, onDark, darkTheme), url);
        QCOMPARE(brandLogoFallback(onDark, darkTheme), fallback);
    }

    void wideLayoutFrom900()
    {
        LoginViewModel vm;
        // 899.5 is just below the threshold: the layout is wide from exactly 900 upward.
        QVERIFY(!vm.isWideLayout(899.5));
        QVERIFY(vm.isWideLayout(900));
        QVERIFY(vm.isWideLayout(1280));
    }
};

// QTEST_MAIN creates an application object, which the view models' signals and timers run under.
QTEST_MAIN(TestLoginViewModels)
#include "tst_login_view_models.moc"
