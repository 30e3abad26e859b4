#pragma once

#include "features/mailbox/mail_home_view_model.h"
#include "support/root_screen_fixture.h"

#include <QQuickItem>

#include <memory>

// The root screen in its own offscreen window over the real keyring, the demo provider and a private data
// folder; finds items by objectName (also below a named item) and saves screenshots.
struct HomeScreen : RootScreenFixture {
    static constexpr int loadTimeoutMs = 60000;

    HomeScreen(AppConfig config, const QString &language, QSize size);
    ~HomeScreen();

    // A shown root screen with the provider's account signed in, on the mailbox screen with All Inboxes
    // filled; none when that does not happen in time.
    static std::unique_ptr<HomeScreen> signedIn(const DemoProviderFixture &provider, const QString &language,
                                                int width);

    static QQuickItem *findVisual(QQuickItem *item, const QString &name);
    // The first visible item of that name below `under` (the whole window when empty).
    QQuickItem *find(const QString &name, const QString &under = QString()) const;
    QString text(const QString &name, const QString &under = QString()) const;
    MailHomeViewModel *viewModel() const;
    bool click(const QString &name, const QString &under = QString());
    bool shoot(const QString &name);
};
