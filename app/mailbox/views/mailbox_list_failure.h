#pragma once

#include <QList>
#include <QString>

#include <exception>

// Why the message list shows nothing but a failure, as a value: the screen that shows it chooses the words
// in the current language (MailboxListFailureText).
struct MailboxListFailure {
    enum class Kind {
        noAccounts,      // no account is stored
        inboxNotLoaded,  // one account's inbox failed with nothing cached (address)
        folderNotLoaded, // a folder failed with nothing cached (folderName)
        accountsFailed,  // every account of a view over several failed (accounts, in account order)
    };
    // One account's failure: an IMAP, SMTP, store or API exception.
    struct Account {
        QString address;
        std::exception_ptr failure;
    };

    Kind kind = Kind::noAccounts;
    QString address;
    QString folderName;
    QList<Account> accounts;

    static MailboxListFailure noAccounts() { return {}; }
    static MailboxListFailure inbox(QString address)
    {
        MailboxListFailure failure;
        failure.kind = Kind::inboxNotLoaded;
        failure.address = std::move(address);
        return failure;
    }
    static MailboxListFailure folder(QString name)
    {
        MailboxListFailure failure;
        failure.kind = Kind::folderNotLoaded;
        failure.folderName = std::move(name);
        return failure;
    }
    static MailboxListFailure ofAccounts(QList<Account> accounts)
    {
        MailboxListFailure failure;
        failure.kind = Kind::accountsFailed;
        failure.accounts = std::move(accounts);
        return failure;
    }
};
