#pragma once

#include <QString>

// The reference client: plain libetpan calls, no conversion of the answer. Connects with implicit TLS
// (no certificate check: loopback measurement only), LOGIN, SELECT, then one UID FETCH first:last of
// UID FLAGS RFC822.SIZE ENVELOPE, the items the mail service asks for in its header-only sync.
namespace BareImapFetch {

struct Result {
    bool ok = false;
    QString error;
    int messages = 0;   // entries in the FETCH answer
    double fetchMs = 0; // the UID FETCH call alone
    double totalMs = 0; // connect to logout
    double openMs = 0;  // connect, TLS, LOGIN and SELECT
    double freeMs = 0;  // freeing the parsed answer
};

Result uidFetch(const QString &host, int port, const QString &user, const QString &password,
                const QString &mailbox, qint64 firstUid, qint64 lastUid);

} // namespace BareImapFetch
