#pragma once

#include "mail/sync/background/account_syncer.h"

#include <QHash>
#include <QObject>
#include <QStringList>

// An AccountSyncer for scheduler tests: answers each account with a prepared mailbox, fails the accounts
// told to fail, and can hold every load until release() so a cycle stays in progress.
class ScriptedAccountSyncer : public QObject, public AccountSyncer {
    Q_OBJECT
public:
    QCoro::Task<MailboxLoadResult> loadInitialMailbox(StoredAccount account) override;

    // A mailbox with an "Archive" folder first and the inbox second (the result's own inbox is the Archive).
    static MailboxLoadResult mailboxFor(const QString &email);
    static StoredAccount account(const QString &email);

    QStringList failing; // e-mail addresses whose loads throw ImapMailException
    bool failAll = false;
    bool hold = false;
    QStringList calls; // e-mail addresses in the order they were loaded
    int inFlight = 0;
    int maxInFlight = 0;

    void release() { emit released(); }

signals:
    void started(const QString &email);
    void released();
};
