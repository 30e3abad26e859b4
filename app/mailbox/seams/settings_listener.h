#pragma once

#include <QCoroTask>

// What the settings screen tells the mailbox. MailboxController implements it; the settings screen will be
// handed this interface instead of the whole mailbox.
class SettingsListener {
public:
    virtual ~SettingsListener() = default;

    // The account list changed (an account removed or signed in again): removed accounts are forgotten,
    // All Inboxes loads again; with none left the user is signed out.
    virtual QCoro::Task<void> reloadAccountsAfterSettings() = 0;
    // The settings screen closed: swipe and privacy preferences, pinned keys and notifications again.
    virtual QCoro::Task<void> reloadPreferences() = 0;
};
