/*
 * Owns the root state that the QML shell binds to: loading, sign-in, lock, remote settings,
 * language and theme. Every state change goes through rebuild, which reapplies the language,
 * recomputes the theme and emits changed. start launches restoreState, which reads settings,
 * language, theme and security preferences, initializes the accounts, decides sign-in and lock,
 * and only then starts the periodic refresh. Each coroutine re-checks the shared alive flag after
 * its awaits, so it stops once the object is destroyed. The gate and the update bar are computed
 * on each read from the stored fields.
 */
#include "features/shell/vontari_mail_app.h"

#include "foundation/account/account_engine.h"
#include "foundation/admin/app_settings_source.h"
#include "foundation/admin/startup_settings.h"
#include "foundation/api_client.h"
#include "foundation/app_version.h"
#include "foundation/desktop/desktop_bridge.h"
#include "foundation/localization.h"
#include "foundation/log.h"
#include "foundation/security/local_security_service.h"
#include "foundation/session_store.h"
#include "foundation/uncaught_errors.h"
#include "mailbox/session/mail_session_host.h"
#include "mailbox/signatures/signature_sync.h"

#include <QCoroTask>

namespace {
// Sixty seconds between periodic refreshes.
constexpr int kRefreshIntervalMs = 60 * 1000;
}

VontariMailApp::VontariMailApp(SessionStore &store, AppSettingsSource &api, AccountEngine &accounts,
                               QString systemLanguage, QObject *parent)
    : QObject(parent), m_store(store), m_api(api), m_accounts(accounts),
      m_systemLanguage(std::move(systemLanguage)),
      m_localSecurity(std::make_unique<LocalSecurityService>(store, [this] { return m_clock.now(); }))
{
    m_refreshTimer.setInterval(kRefreshIntervalMs);
    // A tick that arrives while a refresh is still running becomes a no-op inside
    // refreshRemoteSettings.
    connect(&m_refreshTimer, &QTimer::timeout, this,
            [this] { UncaughtErrors::runDetached(refreshRemoteSettings()); });
    // The first rebuild gives QML a language and theme from the built-in defaults before anything
    // is restored.
    rebuild();
}

VontariMailApp::~VontariMailApp()
{
    *m_alive = false;
}

void VontariMailApp::start()
{
    UncaughtErrors::runDetached(restoreState());
}

void VontariMailApp::setSystemDark(bool dark)
{
    // This rebuilds even when the value is unchanged, so changed is emitted on every palette
    // event.
    m_systemDark = dark;
    rebuild();
}

RootGate VontariMailApp::currentGate() const
{
    return decideRootGate({m_loading, m_signedIn, m_locked, m_settings}, runningAppVersion());
}

QString VontariMailApp::language() const
{
    // A non-empty stored choice wins over the system language; any code other than "sq" resolves
    // to "en", so "de" gives "en".
    if (m_locale && !m_locale->isEmpty())
        return *m_locale == QLatin1String("sq") ? QStringLiteral("sq") : QStringLiteral("en");
    return m_systemLanguage == QLatin1String("sq") ? QStringLiteral("sq") : QStringLiteral("en");
}

ApiClient *VontariMailApp::apiClient() const
{
    // Null when the settings source is not an ApiClient.
    return dynamic_cast<ApiClient *>(&m_api);
}

MailSession *VontariMailApp::mailSession() const
{
    return m_mailSessions ? m_mailSessions->session() : nullptr;
}

SignatureSync *VontariMailApp::signatureSync()
{
    ApiClient *api = apiClient();
    // Created at most once; without an ApiClient it returns null and tries again on the next call.
    if (!m_signatureSync && api)
        m_signatureSync = std::make_unique<SignatureSync>(*api, m_store);
    return m_signatureSync.get();
}

QString VontariMailApp::displayVersion() const
{
    return displayAppVersion();
}

bool VontariMailApp::updateBarVisible() const
{
    return isUpdateBarVisible(m_loading, m_settings, runningAppVersion(), m_dismissedUpdateVersion);
}

void VontariMailApp::rebuild()
{
    // The language in force, the host's tray texts and the colours follow every change of state.
    const QString code = language();
    AppText::use(code);
    DesktopBridge::setLanguage(code);
    m_rootTheme = computeRootTheme(m_settings, themeMode(), m_systemDark);
    emit changed();
}

QCoro::Task<void> VontariMailApp::restoreState()
{
    auto alive = m_alive;
    // This snapshot detects a refresh that applied newer settings while the reads below were
    // awaited.
    const quint64 settingsGeneration = m_settingsGeneration;
    // Settings kept from an earlier run answer at once and the fresh ones follow (the refresh below), so a
    // provider that does not answer holds nothing up; without kept settings this waits for the request.
    auto settingsTask = startupAppSettings(m_api);
    // All four reads are started before any of them is awaited.
    auto languageTask = m_store.readLanguageCode();
    auto themeTask = m_store.readThemePreference();
    // A PIN that is on without a usable hash is off: the lock never keeps anyone out for want of one.
    auto securityTask = m_localSecurity->readPreferences();
    RemoteAppSettings settings = co_await std::move(settingsTask);
    std::optional<QString> language = co_await std::move(languageTask);
    AppThemePreference theme = co_await std::move(themeTask);
    SecurityPreferences security = co_await std::move(securityTask);
    if (!*alive)
        co_return;
    // Accounts are initialized only once, even across repeated starts.
    if (!m_accounts.isInitialized())
        co_await m_accounts.initialize();
    if (!*alive)
        co_return;

    bool signedIn = false;
    // Any account not missing credentials counts; for example, two accounts with one missing
    // credentials still means signed in.
    for (const AccountSession &session : m_accounts.sessions()) {
        if (session.status != AccountSessionStatus::missingCredentials)
            signedIn = true;
    }
    // Fresh settings that a refresh applied meanwhile are newer than the ones read here.
    if (m_settingsGeneration == settingsGeneration)
        m_settings = settings;
    m_locale = language;
    m_theme = theme;
    m_security = security;
    m_signedIn = signedIn;
    // A restore locks only when someone is signed in and both the PIN and lock-on-startup are on.
    m_locked = signedIn && security.pinEnabled && security.lockOnStartup;
    m_loading = false;
    // The periodic refresh begins only after the restore has finished.
    m_refreshTimer.start();
    // Kept settings are brought up to date at once; the request goes out before the chosen screen is built.
    if (settings.loadedFromCache)
        UncaughtErrors::runDetached(refreshRemoteSettings());
    rebuild();
}

QCoro::Task<void> VontariMailApp::refreshRemoteSettings()
{
    // The flag keeps overlapping timer, lifecycle and restore refreshes down to one request at a
    // time.
    if (m_refreshInProgress)
        co_return;
    m_refreshInProgress = true;
    auto alive = m_alive;
    RemoteAppSettings fetched;
    try {
        fetched = co_await m_api.fetchAppSettings();
    } catch (...) {
        if (*alive)
            m_refreshInProgress = false;
        throw;
    }
    if (!*alive)
        co_return;
    m_refreshInProgress = false;
    // Cached or unchanged results are dropped, so changed fires only for a real difference.
    if (!fetched.loadedFromCache && !fetched.sameAs(m_settings))
        applyRemoteSettings(fetched);
}

void VontariMailApp::applyRemoteSettings(const RemoteAppSettings &settings)
{
    m_settings = settings;
    // Bumping the generation stops a pending restoreState from overwriting these settings with
    // older ones.
    ++m_settingsGeneration;
    rebuild();
}

void VontariMailApp::didChangeAppLifecycleState(Qt::ApplicationState state)
{
    // Every return to active asks for fresh settings, signed in or not.
    if (state == Qt::ApplicationActive)
        UncaughtErrors::runDetached(refreshRemoteSettings());
    if (!m_signedIn || !m_security.pinEnabled)
        return;
    switch (state) {
    case Qt::ApplicationSuspended:
    case Qt::ApplicationInactive:
    case Qt::ApplicationHidden:
        // Only the first moment of leaving is kept, so passing through several background states
        // does not restart the count.
        if (!m_backgroundedAt)
            m_backgroundedAt = m_clock.now();
        break;
    case Qt::ApplicationActive: {
        const std::optional<QDateTime> since = m_backgroundedAt;
        m_backgroundedAt.reset();
        if (m_security.lockWhenBackgrounded && since &&
            since->secsTo(m_clock.now()) >= qint64(m_security.autoLockMinutes) * 60) {
            m_locked = true;
            rebuild();
        }
        break;
    }
    }
}

void VontariMailApp::openUpdateDownload()
{
    const QString url = m_settings.downloadUrl.isEmpty() ? m_settings.aboutWebsiteUrl(m_api.config())
                                                         : m_settings.downloadUrl;
    emit openUrlRequested(url);
}

void VontariMailApp::openUpdateBarDownload()
{
    if (!m_settings.downloadUrl.isEmpty())
        emit openUrlRequested(m_settings.downloadUrl);
}

void VontariMailApp::dismissUpdate()
{
    // Only this exact version is hidden; the bar reappears when appVersion changes.
    m_dismissedUpdateVersion = m_settings.appVersion;
    rebuild();
}

void VontariMailApp::changeTheme(const QString &mode)
{
    const auto preference = appThemePreferenceFromName(mode);
    // Unknown mode names are ignored without saving anything.
    if (!preference)
        return;
    UncaughtErrors::runDetached(saveTheme(*preference));
}

void VontariMailApp::changeLanguage(const QString &code)
{
    // An empty code becomes nullopt, which makes language() follow the system.
    const std::optional<QString> choice = code.isEmpty() ? std::nullopt : std::optional<QString>(code);
    UncaughtErrors::runDetached(saveLanguage(choice));
}

QCoro::Task<void> VontariMailApp::saveTheme(AppThemePreference preference)
{
    auto alive = m_alive;
    co_await m_store.saveThemePreference(preference);
    // State changes only after the store write completes; a failing save leaves the theme as it
    // was.
    if (!*alive)
        co_return;
    m_theme = preference;
    rebuild();
}

QCoro::Task<void> VontariMailApp::saveLanguage(std::optional<QString> code)
{
    auto alive = m_alive;
    co_await m_store.saveLanguageCode(code);
    if (!*alive)
        co_return;
    m_locale = code;
    rebuild();
}

void VontariMailApp::onLoggedIn()
{
    UncaughtErrors::runDetached(loggedIn());
}

void VontariMailApp::onLogout()
{
    UncaughtErrors::runDetached(loggedOut());
}

QCoro::Task<void> VontariMailApp::loggedIn()
{
    auto alive = m_alive;
    co_await m_accounts.reload();
    SecurityPreferences security = co_await m_localSecurity->readPreferences();
    if (!*alive)
        co_return;
    m_signedIn = true;
    m_security = security;
    // Unlike restoreState, this does not check the timing; a fresh sign-in locks whenever both the
    // PIN and lock-on-startup are on.
    m_locked = security.pinEnabled && security.lockOnStartup;
    rebuild();
}

QCoro::Task<void> VontariMailApp::loggedOut()
{
    auto alive = m_alive;
    co_await m_accounts.reload();
    if (!*alive)
        co_return;
    // The session counts as signed in while any account remains.
    m_signedIn = m_accounts.hasAccounts();
    // The PIN goes only on the forgotten-PIN path, and only once the last account is gone;
    // otherwise the flag stays set for a later logout.
    if (!m_signedIn && m_forgettingPin) {
        m_forgettingPin = false;
        co_await m_localSecurity->removePin();
        if (!*alive)
            co_return;
        m_security = m_security.copyWith(false);
        // The lock is lifted together with the PIN's removal.
        m_locked = false;
    }
    rebuild();
}

void VontariMailApp::unlock()
{
    m_locked = false;
    // Clearing the leave time stops an earlier departure from locking again at the next
    // activation.
    m_backgroundedAt.reset();
    rebuild();
}

void VontariMailApp::setSecurityPreferences(const SecurityPreferences &preferences)
{
    m_security = preferences;
    // Turning the PIN off also lifts a current lock.
    if (!m_security.pinEnabled)
        m_locked = false;
    rebuild();
}

void VontariMailApp::forgetPin()
{
    UncaughtErrors::runDetached(_forgetPin());
}

QCoro::Task<void> VontariMailApp::_forgetPin()
{
    // The mailbox below the lock signs out of every account and empties the mail cache; the PIN goes once
    // no account is left (loggedOut), so that it never opens the lock while an account is still there.
    m_forgettingPin = true;
    logLine("vontari.security", QStringLiteral("forgotten PIN: signing out of every account"));
    emit signOutAllRequested();
    // Completes at once; the PIN is removed in loggedOut once the sign-outs leave no account.
    co_return;
}
