#pragma once

#include "features/auth/credentials_form.h"
#include "features/auth/login_texts.h"
#include "features/shell/vontari_mail_app.h"
#include "foundation/admin/remote_app_settings.h"

#include <QCoroTask>
#include <QPointer>
#include <QStringList>

class ApiClient;
class SessionStore;

// The full-window sign-in screen: the form, the provider's texts and logos, and the accounts that survive
// only in the mirror and need their password again. Once an account was stored it waits for the root's
// own sign-in step (VontariMailApp::loggedIn) and then emits loggedIn().
class LoginViewModel : public CredentialsForm {
    Q_OBJECT
    QML_ELEMENT

    // The root screen: gives the API client, the session store, the settings and the theme.
    Q_PROPERTY(VontariMailApp *app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(QStringList reauthAccounts READ reauthAccounts NOTIFY changed)
    Q_PROPERTY(QString welcomeTitle READ welcomeTitle NOTIFY changed)
    Q_PROPERTY(QString welcomeSubtitle READ welcomeSubtitle NOTIFY changed)
    Q_PROPERTY(QString headline READ headline NOTIFY changed)
    Q_PROPERTY(QString tagline READ tagline NOTIFY changed)
    Q_PROPERTY(QString appTitle READ appTitle NOTIFY changed)
    Q_PROPERTY(QString logoUrl READ logoUrl NOTIFY changed)
    Q_PROPERTY(QString logoFallback READ logoFallback NOTIFY changed)
    Q_PROPERTY(QString heroLogoUrl READ heroLogoUrl NOTIFY changed)
    Q_PROPERTY(QString heroLogoFallback READ heroLogoFallback NOTIFY changed)
    Q_PROPERTY(bool dark READ dark NOTIFY changed)

public:
    // Widths from this many logical pixels up show the hero panel beside the form.
    static constexpr int kWideLayoutMinWidth = 900;

    explicit LoginViewModel(QObject *parent = nullptr);

    VontariMailApp *app() const { return m_app; }
    void setApp(VontariMailApp *app);
    // Direct wiring (tests, or a host without the root screen).
    void setServices(ApiClient *api, SessionStore *store);
    void setSettings(const RemoteAppSettings &settings, bool darkTheme);

    QStringList reauthAccounts() const { return m_reauthAccounts; }
    QString welcomeTitle() const { return m_texts.welcomeTitle; }
    QString welcomeSubtitle() const { return m_texts.welcomeSubtitle; }
    QString headline() const { return m_texts.headline; }
    QString tagline() const { return m_texts.tagline; }
    QString appTitle() const { return m_settings.appTitle; }
    QString logoUrl() const { return brandLogoUrl(m_settings, false, m_dark); }
    QString logoFallback() const { return brandLogoFallback(false, m_dark); }
    QString heroLogoUrl() const { return brandLogoUrl(m_settings, true, m_dark); }
    QString heroLogoFallback() const { return brandLogoFallback(true, m_dark); }
    bool dark() const { return m_dark; }

    Q_INVOKABLE bool isWideLayout(qreal width) const { return width >= kWideLayoutMinWidth; }

    // Loads the accounts needing re-authentication (failures leave the banner hidden).
    Q_INVOKABLE void start();
    // The button and Enter in the password field.
    Q_INVOKABLE void submit();
    // A chip: its address into the e-mail field, the password field emptied.
    Q_INVOKABLE void chooseReauthAccount(const QString &address);
    // A chip's delete button: the account is forgotten on this device.
    Q_INVOKABLE void forgetReauthAccount(const QString &address);

    // The running sign-in or forget, for tests that wait on it.
    QCoro::Task<void> loadReauthAccounts();
    QCoro::Task<void> login();
    QCoro::Task<void> _forgetReauthAccount(QString address);

signals:
    void appChanged();
    void loggedIn();

private:
    void readAppState();

    QPointer<VontariMailApp> m_app;
    ApiClient *m_api = nullptr;
    SessionStore *m_store = nullptr;
    RemoteAppSettings m_settings = RemoteAppSettings::builtInDefaults();
    bool m_dark = false;
    LoginTexts m_texts = LoginTexts::fromSettings(m_settings);
    QStringList m_reauthAccounts;
};
