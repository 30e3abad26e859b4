#pragma once

#include "features/settings/about_view_model.h"
#include "features/settings/accounts_view_model.h"
#include "features/settings/settings_view_model.h"
#include "features/settings/sync_settings_view_model.h"
#include "home/home_screen.h"

#include <memory>

// The mailbox signed in to the demo provider with the settings opened over it: finds the settings screens'
// view models and drives their controls by objectName.
struct SettingsScreen {
    std::unique_ptr<HomeScreen> home;

    // Signed in, the settings open and loaded; home is null when that does not happen in time.
    static SettingsScreen open(const DemoProviderFixture &provider, const QString &language, int width);

    SettingsViewModel *settings() const;
    SyncSettingsViewModel *sync() const;
    AccountsViewModel *accounts() const;
    AboutViewModel *about() const;
    // Opens one of the screens the settings lead to by its entry ("settingsSync", ...) and waits for it.
    bool openPage(const QString &entry, const QString &page);
    // Back from the topmost page (its back button's objectName).
    bool back(const QString &backButton, const QString &page);
    // Clicks a switch, a button or an entry below `under`; false when it is not shown or not enabled.
    bool click(const QString &name, const QString &under = QString());
    bool isEnabled(const QString &name) const;
    // Scrolls the named Flickable so that the item is in view.
    void scrollTo(const QString &flickable, const QString &name);
    bool shoot(const QString &name) { return home->shoot(QStringLiteral("settings-") + name); }
};
