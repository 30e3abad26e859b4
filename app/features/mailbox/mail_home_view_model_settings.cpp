// What the settings screens report to the mailbox: each change reaches the mailbox's readers at once.
#include "features/mailbox/mail_home_view_model.h"
#include "foundation/uncaught_errors.h"
#include "mailbox/mailbox_controller.h"
#include "mailbox/seams/settings_listener.h"

void MailHomeViewModel::settingsChanged(const QString &what)
{
    if (!m_controller)
        return;
    SettingsListener &listener = *m_controller;
    if (what == QLatin1String("preferences"))
        UncaughtErrors::runDetached(listener.reloadPreferences());
    else if (what == QLatin1String("accounts"))
        UncaughtErrors::runDetached(listener.reloadAccountsAfterSettings());
    else if (what == QLatin1String("sync"))
        UncaughtErrors::runDetached(listener.reloadSyncPreferences());
}
