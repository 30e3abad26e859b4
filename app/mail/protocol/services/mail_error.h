#pragma once

#include <QString>

// What went wrong in a mail operation, as a value: the kind of failure, what the user was doing when it
// happened, and the details a text needs. It holds no text for people: the screen that shows it chooses
// that text in the current language (MailErrorText). `detail` is the library's or the server's own
// description in English (never a password), kept for the log and shown where it is all there is to say.
struct MailError {
    enum class Kind {
        unreachable,          // the connection could not be made (refused, no route, server closed it)
        tls,                  // the TLS handshake failed
        untrustedCertificate, // the certificate chain or host name did not verify; detail: why
        starttlsMissing,      // the server does not offer STARTTLS
        starttlsRefused,      // the server refused STARTTLS
        connectionLost,       // the connection broke or the answer could not be read
        authentication,       // the server refused the user name or password
        serverRejected,       // the server answered a command with an error
        timeout,              // the server did not answer in time
        stepTimeout,          // a named step ran out of its time (name, seconds)
        tookTooLong,          // the whole action ran past its limit (action)
        folderListUnanswered, // the server did not answer the folder listing
        noInbox,              // the server listed no usable Inbox
        groupFolder,          // the folder cannot be opened, it only holds others (name)
        noRoleFolder,         // the server has no folder of this role (name: the role)
        noMessageId,          // the message has neither UID nor sequence number
        messageGone,          // the message is no longer in its folder (deleted or moved on the server)
        messageNotBuilt,      // the outgoing message could not be built
        messageTooLarge,      // the attachments are over the limit; nothing was sent
        invalidAddress,       // an address no SMTP envelope can carry (name: the address, cleaned)
        recipientRejected,    // the SMTP server refused a recipient (name: it; detail: its answer)
        localFile,            // an attachment could not be written or read here
        accountIncomplete,    // the stored account lacks its server settings
        idleClosed,           // the push connection was closed
        other,                // anything else; detail says what
    };

    // What the user was doing; a failure that happened during it is shown as "<action>: <failure>".
    enum class Action {
        none,
        loadAccount,  // the first load of an account
        connect,      // connecting to the IMAP server for the first load
        loadFolder,   // a page of a folder (folder)
        loadMessages, // the unread or starred messages
        sync,         // a folder sync (folder)
        download,     // the whole message
        search,       // the server search
        addStar,
        removeStar,
        markRead,
        markUnread,
        saveAnswered,  // the "answered" flag after a reply
        saveForwarded, // the "forwarded" flag after a forward
        move,
        send,
        saveDraft,
    };

    Kind kind = Kind::other;
    Action action = Action::none;
    QString folder; // the folder the action worked on, for the actions that name one
    QString name;   // what the failure names: a step, a folder, a role
    int seconds = 0;
    QString detail;

    static MailError of(Kind kind, QString detail = {});
    static MailError named(Kind kind, QString name);
    static MailError stepTimeout(QString step, int seconds);
    static MailError tookTooLong(Action action);

    // This failure as one that happened during `action` (on `folder`); one that already names an action
    // keeps it.
    MailError during(Action action, QString folder = {}) const;

    // The failures of the connection's set-up (before any command of the session).
    bool isSetUp() const;
    // The services' own failures, each complete in itself (never shown behind an action).
    bool isOwn() const;

    // A technical one-line description for logs and what(), in English.
    QString describe() const;
    static QString kindName(Kind kind);
    static QString actionName(Action action);

    bool operator==(const MailError &) const = default;
};
