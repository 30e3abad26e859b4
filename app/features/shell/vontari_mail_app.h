#pragma once

#include "features/shell/root_gate.h"
#include "features/shell/root_theme.h"
#include "foundation/admin/remote_app_settings.h"
#include "foundation/storage/app_theme_preference.h"
#include "foundation/storage/security_preferences.h"

#include <QColor>
#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class AccountEngine;
class ApiClient;
class LocalSecurityService;
class AppSettingsSource;
class MailSession;
class MailSessionHost;
class SessionStore;
class SignatureSync;

// The root screen's state: which gate shows, the settings in force, language, theme, app lock and the
// periodic refresh of the remote settings. QML binds to it; every decision lives here.
class VontariMailApp : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the application's start-up")

    Q_PROPERTY(QString gate READ gate NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool albanian READ albanian NOTIFY changed)
    Q_PROPERTY(QString language READ language NOTIFY changed)
    Q_PROPERTY(QString themeMode READ themeMode NOTIFY changed)
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(QColor primaryColor READ primaryColor NOTIFY changed)
    Q_PROPERTY(QColor secondaryColor READ secondaryColor NOTIFY changed)
    Q_PROPERTY(QColor onPrimaryColor READ onPrimaryColor NOTIFY changed)
    Q_PROPERTY(QColor filledButtonColor READ filledButtonColor NOTIFY changed)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor NOTIFY changed)
    Q_PROPERTY(QColor surfaceColor READ surfaceColor NOTIFY changed)
    Q_PROPERTY(QColor textColor READ textColor NOTIFY changed)
    Q_PROPERTY(QString appTitle READ appTitle NOTIFY changed)
    Q_PROPERTY(QString displayVersion READ displayVersion CONSTANT)
    Q_PROPERTY(QString faviconUrl READ faviconUrl NOTIFY changed)
    Q_PROPERTY(QString logoLightUrl READ logoLightUrl NOTIFY changed)
    Q_PROPERTY(QString logoDarkUrl READ logoDarkUrl NOTIFY changed)
    Q_PROPERTY(QString minimumVersion READ minimumVersion NOTIFY changed)
    Q_PROPERTY(QString appVersion READ appVersion NOTIFY changed)
    Q_PROPERTY(QString releaseNotes READ releaseNotes NOTIFY changed)
    Q_PROPERTY(bool updateBarVisible READ updateBarVisible NOTIFY changed)
    // The app lock covers everything while this is set (the mailbox stays loaded below it).
    Q_PROPERTY(bool locked READ locked NOTIFY changed)

public:
    struct Clock {
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    };

    // `systemLanguage` is the operating system's language code ("sq", "en", ...).
    VontariMailApp(SessionStore &store, AppSettingsSource &api, AccountEngine &accounts,
                   QString systemLanguage, QObject *parent = nullptr);
    ~VontariMailApp() override;

    // Restores the stored choices, then shows the first gate that applies and starts the 60-second refresh.
    // With remote settings kept from an earlier run the gate is chosen with those at once and a refresh
    // starts right after; without them the restore waits for the settings request.
    void start();
    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setSystemDark(bool dark);

    QString gate() const { return rootGateName(currentGate()); }
    RootGate currentGate() const;
    bool loading() const { return m_loading; }
    bool albanian() const { return language() == QLatin1String("sq"); }
    QString language() const;
    QString themeMode() const { return appThemePreferenceName(m_theme); }
    bool dark() const { return m_rootTheme.dark; }
    QColor primaryColor() const { return m_rootTheme.primary; }
    QColor secondaryColor() const { return m_rootTheme.secondary; }
    QColor onPrimaryColor() const { return m_rootTheme.onPrimary; }
    QColor filledButtonColor() const { return m_rootTheme.filledButton; }
    QColor backgroundColor() const { return m_rootTheme.windowBackground; }
    QColor surfaceColor() const { return m_rootTheme.surface; }
    QColor textColor() const { return m_rootTheme.text; }
    QString appTitle() const { return m_settings.appTitle; }
    QString displayVersion() const;
    QString faviconUrl() const { return m_settings.faviconUrl; }
    QString logoLightUrl() const { return m_settings.logoLightUrl; }
    QString logoDarkUrl() const { return m_settings.logoDarkUrl; }
    QString minimumVersion() const { return m_settings.minimumVersion; }
    QString appVersion() const { return m_settings.appVersion; }
    QString releaseNotes() const { return m_settings.releaseNotes; }
    bool updateBarVisible() const;

    const RemoteAppSettings &settings() const { return m_settings; }
    bool signedIn() const { return m_signedIn; }
    bool locked() const { return m_locked; }
    const SecurityPreferences &security() const { return m_security; }
    // The app PIN over the session store (on the app's clock).
    LocalSecurityService &localSecurity() { return *m_localSecurity; }
    // The security settings screen's changes: the lock follows them at once.
    void setSecurityPreferences(const SecurityPreferences &preferences);
    // What the sign-in screens need: the provisioning API client (the program's settings source; null
    // when the settings come from elsewhere) and the session store.
    ApiClient *apiClient() const;
    SessionStore &sessionStore() const { return m_store; }
    // Where the mailbox screen finds the user's mail session (set once by the start-up; null in
    // harnesses without one).
    void setMailSessions(MailSessionHost *sessions) { m_mailSessions = sessions; }
    // The running mail session; null while there is none.
    MailSession *mailSession() const;
    // The process's one signature sync over the provisioning API client, made on first use; null without
    // an API client.
    SignatureSync *signatureSync();

    // The update-required screen's button: the download address, else the provider's website.
    Q_INVOKABLE void openUpdateDownload();
    // The update bar's button: the download address only.
    Q_INVOKABLE void openUpdateBarDownload();
    Q_INVOKABLE void dismissUpdate();
    Q_INVOKABLE void changeTheme(const QString &mode);
    Q_INVOKABLE void changeLanguage(const QString &code); // "" follows the system
    Q_INVOKABLE void onLoggedIn();
    Q_INVOKABLE void onLogout();
    // After a sign-in stored its account: accounts reloaded, lock state read, the screen rebuilt. The
    // sign-in screen waits for it; it fails when the accounts or the lock settings cannot be read.
    QCoro::Task<void> loggedIn();
    Q_INVOKABLE void unlock();
    // The lock screen's forgotten PIN: every account is signed out (by the mailbox below the lock, which
    // also empties the mail cache), then the PIN removed; the user signs in again.
    void forgetPin();

    // Replaces the settings and rebuilds (the refresh's way in; also handed to the mailbox screen).
    void applyRemoteSettings(const RemoteAppSettings &settings);
    // One refresh of the remote settings; a refresh already under way makes this a no-op.
    QCoro::Task<void> refreshRemoteSettings();
    // The application's lifecycle: resumed, inactive, hidden, paused, detached.
    void didChangeAppLifecycleState(Qt::ApplicationState state);
    bool refreshTimerActive() const { return m_refreshTimer.isActive(); }
    bool refreshInProgress() const { return m_refreshInProgress; }

signals:
    void changed();
    // Asks the shell to open an address in the external browser.
    void openUrlRequested(const QString &url);
    // Asks the mailbox screen to sign out of every account (the forgotten-PIN path).
    void signOutAllRequested();
    // The privacy preferences were saved (the settings screen): usage reports ask for consent again.
    void privacyPreferencesChanged();

private:
    QCoro::Task<void> restoreState();
    QCoro::Task<void> loggedOut();
    QCoro::Task<void> saveTheme(AppThemePreference preference);
    QCoro::Task<void> saveLanguage(std::optional<QString> code);
    QCoro::Task<void> _forgetPin();
    void rebuild();

    SessionStore &m_store;
    AppSettingsSource &m_api;
    AccountEngine &m_accounts;
    MailSessionHost *m_mailSessions = nullptr;
    QString m_systemLanguage;
    Clock m_clock;
    bool m_systemDark = false;

    bool m_loading = true;
    bool m_signedIn = false;
    RemoteAppSettings m_settings = RemoteAppSettings::builtInDefaults();
    quint64 m_settingsGeneration = 0; // counts applyRemoteSettings calls
    std::optional<QString> m_locale;
    AppThemePreference m_theme = AppThemePreference::system;
    SecurityPreferences m_security;
    bool m_locked = false;
    bool m_forgettingPin = false;
    std::optional<QDateTime> m_backgroundedAt;
    QTimer m_refreshTimer;
    bool m_refreshInProgress = false;
    std::optional<QString> m_dismissedUpdateVersion;
    RootTheme m_rootTheme;
    std::unique_ptr<SignatureSync> m_signatureSync;
    std::unique_ptr<LocalSecurityService> m_localSecurity;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
