#pragma once

// The seven views of the mailbox list.
enum class MailboxView {
    allInboxes,   // every account's inbox merged (the default)
    accountInbox, // one account's inbox
    folder,       // one folder of one account
    unread,       // unseen inbox messages of all accounts or one
    flagged,      // flagged inbox messages
    pinned,       // pinned inbox messages (local only)
    snoozed,      // snoozed inbox messages, by wake time (local only)
};
