#pragma once

#include "core/account/account_engine.h"
#include "core/api_client.h"
#include "core/keychain_secure_store.h"
#include "core/session_store.h"
#include "core/storage/account_mirror.h"
#include "features/mailbox/mail_home_view_model.h"
#include "features/shell/vontari_mail_app.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <memory>

// The root screen in its own offscreen window over the real keyring, the demo provider and a private data
// folder; finds items by objectName (also below a named item) and saves screenshots.
struct HomeScreen {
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

    HomeScreen(AppConfig config, const QString &language, QSize size);
    ~HomeScreen();

    static QQuickItem *findVisual(QQuickItem *item, const QString &name);
    // The first visible item of that name below `under` (the whole window when empty).
    QQuickItem *find(const QString &name, const QString &under = QString()) const;
    QString text(const QString &name, const QString &under = QString()) const;
    MailHomeViewModel *viewModel() const;
    bool click(const QString &name, const QString &under = QString());
    bool shoot(const QString &name);
};
