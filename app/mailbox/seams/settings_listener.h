#pragma once

#include <QCoroTask>

// What the settings screens tell the mailbox. MailboxController implements it; the settings screens reach it
// through the mailbox screen's view model, never the whole mailbox.
class SettingsListener {
public:
    virtual ~SettingsListener() = default;

    // The account list changed (an account removed or signed in again): removed accounts are forgotten,
    // All Inboxes loads again; with none left the user is signed out.
    virtual QCoro::Task<void> reloadAccountsAfterSettings() = 0;
    // The settings screen closed: swipe and privacy preferences, pinned keys and notifications again.
    virtual QCoro::Task<void> reloadPreferences() = 0;
    // The synchronisation preferences changed: background sync starts again with them (or stops).
    virtual QCoro::Task<void> reloadSyncPreferences() = 0;
};
