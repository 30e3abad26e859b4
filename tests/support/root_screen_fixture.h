#pragma once

#include "app.h"
#include "foundation/account/account_engine.h"
#include "foundation/api_client.h"
#include "foundation/app_config.h"
#include "foundation/keychain_secure_store.h"
#include "foundation/session_store.h"
#include "foundation/storage/account_mirror.h"
#include "features/shell/vontari_mail_app.h"
#include "support/demo_provider_fixture.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QTemporaryDir>

#include <memory>

// The root screen mounted in its own window over the real keyring (the test's private gnome-keyring), the
// given provisioning API and a private data folder, as the application module mounts it. For tests that
// link the application module; each screen test adds its own ways of finding and driving items.
struct RootScreenFixture {
    QTemporaryDir data;
    KeychainSecureStore secure;
    AccountMirror mirror{[this] { return data.path(); }};
    SessionStore store{secure, mirror};
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<AccountEngine> accounts;
    std::unique_ptr<VontariMailApp> app;
    QQmlEngine engine;
    QQuickWindow window;
    QQuickItem *root = nullptr;

    RootScreenFixture(AppConfig config, const QString &language, QSize size)
    {
        SessionStore::forgetRememberedAccounts();
        config.dataDir = data.path();
        api = std::make_unique<ApiClient>(config, store, secure);
        accounts = std::make_unique<AccountEngine>(store);
        app = std::make_unique<VontariMailApp>(store, *api, *accounts, language);
        engine.addImportPath(QStringLiteral("qrc:/"));
        window.resize(size);
        root = mountRootScreen(engine, window, *app);
    }

    // The configuration that points the screen at the demo provider.
    static AppConfig configFor(const DemoProviderFixture &provider)
    {
        AppConfig config;
        config.apiBaseUrl = provider.apiBaseUrl().toString();
        config.appKey = provider.appKey();
        config.extraCaCerts = provider.caFile();
        config.installationIdPrefix = QStringLiteral("vontari-ins");
        return config;
    }
};
