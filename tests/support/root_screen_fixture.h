#pragma once

#include "app.h"
#include "features/shell/vontari_mail_app.h"
#include "foundation/account/account_engine.h"
#include "foundation/api_client.h"
#include "foundation/app_config.h"
#include "foundation/keychain_secure_store.h"
#include "foundation/session_store.h"
#include "foundation/storage/account_mirror.h"
#include "mailbox/session/mail_session_host.h"
#include "support/demo_provider_fixture.h"
#include "support/run_task.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>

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
    std::unique_ptr<MailSessionHost> mailSessions;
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
        MailSession::Settings mail;
        mail.dataDir = config.dataDir;
        mail.extraCaFile = config.extraCaCerts;
        mailSessions = std::make_unique<MailSessionHost>(*accounts, secure, mail);
        app = std::make_unique<VontariMailApp>(store, *api, *accounts, language);
        app->setMailSessions(mailSessions.get());
        engine.addImportPath(QStringLiteral("qrc:/"));
        window.resize(size);
        root = mountRootScreen(engine, window, *app);
    }

    ~RootScreenFixture()
    {
        // Keyring requests still under way (the screens start some they do not wait for) answer while
        // everything they resume into is alive, before and after the mail session ends as at a sign-out
        // (its end lets the screen report the sign-out, which reads the accounts again).
        (void)QTest::qWaitFor([] { return KeychainSecureStore::jobsUnderWay() == 0; }, 60000);
        if (MailSession *session = mailSessions->session())
            TestTask::run(session->end(), 120000);
        (void)QTest::qWaitFor([] { return KeychainSecureStore::jobsUnderWay() == 0; }, 60000);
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
