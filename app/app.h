#pragma once

#include "foundation/api_client.h"
#include "foundation/app_config.h"

#include <QObject>

#include <memory>

class AccountEngine;
class AccountMirror;
class MailSessionHost;
class QQmlComponent;
class QQmlEngine;
class QQuickItem;
class QQuickWindow;
class SecureStore;
class SessionStore;
class VontariMailApp;

// The long-lived services of the process, created once at start-up and never replaced; the root screen
// owns them until exit (parented to the QML engine). The user's mail session lives in mailSessions()
// while an account exists.
class AppServices : public QObject {
    Q_OBJECT
public:
    AppServices(AppConfig config, std::unique_ptr<SecureStore> secureStore, QObject *parent = nullptr);
    ~AppServices() override;

    const AppConfig &config() const { return m_config; }
    SecureStore &secureStore() { return *m_secureStore; }
    SessionStore &sessionStore() { return *m_sessionStore; }
    ApiClient &apiClient() { return *m_apiClient; }
    AccountEngine &accountEngine() { return *m_accountEngine; }
    MailSessionHost &mailSessions() { return *m_mailSessions; }

private:
    AppConfig m_config;
    std::unique_ptr<SecureStore> m_secureStore;
    std::unique_ptr<AccountMirror> m_mirror;
    std::unique_ptr<SessionStore> m_sessionStore;
    std::unique_ptr<ApiClient> m_apiClient;
    std::unique_ptr<AccountEngine> m_accountEngine;
    std::unique_ptr<MailSessionHost> m_mailSessions;
};

// Starts compiling the root screen `Main.qml`, and every screen it names, on the engine's loader thread.
// Mounting later takes the compiled result (or waits for the rest of it); the returned component keeps
// it cached until then.
std::unique_ptr<QQmlComponent> preloadRootScreen(QQmlEngine &engine);

// Mounts the root screen `Main.qml` into the window, bound to `app`. Returns null (and logs) on failure.
QQuickItem *mountRootScreen(QQmlEngine &engine, QQuickWindow &window, VontariMailApp &app);

// The operating system's language code ("sq", "en", ...).
QString systemLanguageCode();
