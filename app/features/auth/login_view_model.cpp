/*
 * Drives the sign-in screen. Setting the app wires in its API client and session store, and
 * mirrors the app's settings and theme into the provider texts on every change. start loads the
 * stored accounts that need signing in again and pre-fills the first of them. login validates,
 * signs in, then awaits the app's own completion of the sign-in before emitting loggedIn, and
 * keeps the form busy throughout. Every coroutine re-checks the alive flag after each await,
 * because the screen may be removed in the meantime.
 */
#include "features/auth/login_view_model.h"

#include "features/auth/login_form_rules.h"
#include "features/shell/vontari_mail_app.h"
#include "foundation/api_client.h"
#include "foundation/api_error_text.h"
#include "foundation/api_exception.h"
#include "foundation/log.h"
#include "foundation/session_store.h"

LoginViewModel::LoginViewModel(QObject *parent) : CredentialsForm(parent) {}

void LoginViewModel::setApp(VontariMailApp *app)
{
    if (m_app == app)
        return;
    // Signals from the previous app are disconnected first, so a replaced app cannot keep
    // overwriting the settings.
    if (m_app)
        disconnect(m_app, nullptr, this, nullptr);
    m_app = app;
    if (app) {
        setServices(app->apiClient(), &app->sessionStore());
        connect(app, &VontariMailApp::changed, this, &LoginViewModel::readAppState);
        // The state is read once right away, because changed only reports later updates.
        readAppState();
    } else {
        setServices(nullptr, nullptr);
    }
    emit appChanged();
}

void LoginViewModel::setServices(ApiClient *api, SessionStore *store)
{
    m_api = api;
    m_store = store;
}

void LoginViewModel::readAppState()
{
    if (m_app)
        setSettings(m_app->settings(), m_app->dark());
}

void LoginViewModel::setSettings(const RemoteAppSettings &settings, bool darkTheme)
{
    m_settings = settings;
    m_dark = darkTheme;
    // The texts are rebuilt on every call, so they follow the language in effect at that moment.
    m_texts = LoginTexts::fromSettings(settings);
    emit changed();
}

void LoginViewModel::start()
{
    loadReauthAccounts();
}

QCoro::Task<void> LoginViewModel::loadReauthAccounts()
{
    // Without a session store, which means no app has been set yet, start does nothing.
    if (!m_store)
        co_return;
    auto alive = m_alive;
    QList<StoredAccount> accounts;
    try {
        accounts = co_await m_store->readAccountsNeedingReauth();
    } catch (const std::exception &error) {
        logLine("vontari.auth", QStringLiteral("accounts needing sign-in could not be read: ") +
                                    QString::fromUtf8(error.what()));
        // A read failure is only logged, and the screen shows no list of accounts to sign in
        // again.
        co_return;
    }
    // An empty result leaves any earlier list in place.
    if (!*alive || accounts.isEmpty())
        co_return;
    m_reauthAccounts.clear();
    for (const StoredAccount &account : accounts)
        m_reauthAccounts << account.email;
    // The first account fills the address only when the user has typed nothing, so typed input is
    // never overwritten.
    if (email().trimmed().isEmpty())
        setEmail(accounts.first().email); // emits changed
    else
        emit changed();
}

void LoginViewModel::submit()
{
    login();
}

QCoro::Task<void> LoginViewModel::login()
{
    // One sign-in at a time: the button is disabled while busy, and Enter must not start a second one.
    if (busy())
        co_return;
    if (!applyValidation(LoginFormRules::signInEmailError(email()),
                         LoginFormRules::signInPasswordError(password())))
        co_return;
    setBusy(true);
    setErrorMessage(QString());

    auto alive = m_alive;
    // Unlike in the add-account dialog, the address is sent untrimmed.
    const QString typedEmail = email();
    const QString typedPassword = password();
    QString error;
    bool signedIn = false;
    try {
        if (!m_api)
            throw std::runtime_error("no provisioning API client");
        co_await m_api->login(typedEmail, typedPassword);
        signedIn = true;
    } catch (const ApiException &failure) {
        error = ApiErrorText::of(failure.error());
    } catch (const std::exception &failure) {
        logLine("vontari.auth", QStringLiteral("sign-in failed: ") + QString::fromUtf8(failure.what()));
        // Every failure other than the API's own error shows the same connection text; the details
        // go only to the log.
        error = LoginFormRules::connectionFailedText();
    }
    if (!*alive)
        co_return;
    if (signedIn && m_app) {
        // The root reloads the accounts and switches to the lock or mailbox screen, which usually ends
        // this screen; until then the form stays busy.
        try {
            // The root's completion step can still fail. The form then returns to idle with the
            // connection text, just as if the sign-in had failed.
            co_await m_app->loggedIn();
        } catch (const std::exception &failure) {
            logLine("vontari.auth",
                    QStringLiteral("sign-in could not be completed: ") + QString::fromUtf8(failure.what()));
            error = LoginFormRules::connectionFailedText();
            signedIn = false;
        }
        if (!*alive)
            co_return;
    }
    // loggedIn is emitted before busy is cleared. A handler may destroy the screen, which is why
    // alive is checked again after it.
    if (signedIn)
        emit loggedIn();
    if (!*alive)
        co_return;
    setErrorMessage(error);
    setBusy(false);
}

void LoginViewModel::chooseReauthAccount(const QString &address)
{
    setEmail(address);
    // Picking an account clears the password, so a password typed earlier is not sent for a
    // different address.
    setPassword(QString());
}

void LoginViewModel::forgetReauthAccount(const QString &address)
{
    _forgetReauthAccount(address);
}

QCoro::Task<void> LoginViewModel::_forgetReauthAccount(QString address)
{
    if (!m_store)
        co_return;
    auto alive = m_alive;
    try {
        co_await m_store->removeAccount(address);
    } catch (const std::exception &error) {
        logLine("vontari.auth",
                QStringLiteral("account could not be forgotten: ") + QString::fromUtf8(error.what()));
        co_return;
    }
    if (!*alive)
        co_return;
    const QString lowered = address.toLower();
    m_reauthAccounts.removeIf([&lowered](const QString &entry) { return entry.toLower() == lowered; });
    if (email().trimmed().toLower() == address.trimmed().toLower())
        setEmail(QString());
    emit changed();
}
