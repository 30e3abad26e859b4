#pragma once

#include "mail/protocol/records/mailbox.h"
#include "mail/protocol/services/imap_fetched_message.h"
#include "mail/protocol/services/mail_deadlines.h"
#include "mail/protocol/services/mail_socket_type.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct mailimap;

// One IMAP connection through libetpan. Blocking: use it on a worker thread only, from one thread at a
// time. Every failing call throws MailFailure (a connection that could not be made, a lost connection, a
// refused login or command, a TLS problem) or, when an active time limit ran out, MailDeadlineExpired. The
// destructor closes the connection.
class ImapConnection {
public:
    explicit ImapConnection(MailServerSettings settings);
    ~ImapConnection();
    ImapConnection(const ImapConnection &) = delete;
    ImapConnection &operator=(const ImapConnection &) = delete;

    MailDeadlines &deadlines() { return m_deadlines; }
    // The library session, for the calls this class does not wrap (IDLE). Null before connect().
    mailimap *handle() const { return m_imap; }

    // TCP, TLS (implicit or STARTTLS, certificate checked before the password goes out) and LOGIN.
    void connect();
    bool isConnected() const;
    // LOGOUT when the connection is healthy, then close. Never throws.
    void disconnect() noexcept;
    // A call that ran out of time or lost the stream leaves the connection unusable (an answer may still be
    // on its way). This opens a fresh one, within `seconds` and any outer limit, so that the steps after a
    // swallowed failure can go on; nothing is selected afterwards. True when the connection is usable.
    bool recover(int seconds);

    QList<Mailbox> list();
    // SELECT; the mailbox comes back with the counters of the answer (EXISTS, UIDVALIDITY, UIDNEXT,
    // HIGHESTMODSEQ when the server has CONDSTORE).
    Mailbox select(const Mailbox &mailbox);
    int statusUnseen(const QString &path);
    // UID SEARCH with one key: "UNSEEN", "FLAGGED", or TEXT with the given text (CHARSET UTF-8 when asked).
    QList<qint64> uidSearchFlag(const QByteArray &flagKey);
    QList<qint64> uidSearchText(const QString &text, bool utf8Charset);
    QList<ImapFetchedMessage> fetchUids(const QList<qint64> &uids, ImapFetchForm form);
    QList<ImapFetchedMessage> fetchUidRange(qint64 first, qint64 last, ImapFetchForm form);
    QList<ImapFetchedMessage> fetchSequenceRange(qint64 first, qint64 last, ImapFetchForm form);
    // STORE +FLAGS / -FLAGS on one message, by UID or by sequence number.
    void storeFlag(qint64 id, bool byUid, const QString &flag, bool add);
    // UID MOVE, or UID COPY + \Deleted + UID EXPUNGE when the server has no MOVE.
    void moveUid(qint64 uid, const QString &targetPath);
    void moveSequence(qint64 sequence, const QString &targetPath);
    // The same on many messages of the selected folder at once, as one UID set (runs of consecutive UIDs
    // as ranges): which of `uids` the folder still holds (UID SEARCH UID), UID STORE of one flag, and UID
    // MOVE (or UID COPY + \Deleted + UID EXPUNGE without MOVE). imap_connection_bulk.cpp.
    QList<qint64> uidSearchPresent(const QList<qint64> &uids);
    void storeFlagUids(const QList<qint64> &uids, const QString &flag, bool add);
    void moveUids(const QList<qint64> &uids, const QString &targetPath);
    // APPEND; the UID from the APPENDUID answer when the server gives one.
    std::optional<qint64> append(const QString &path, const QByteArray &message, const QStringList &flags);
    void create(const QString &path);
    void uidExpunge(qint64 uid);
    void expunge();

private:
    void _check(int code, const char *what);
    // The same for reaching the server: a failure there is connection set-up, not a failed command.
    void _checkConnect(int code);
    void _prepareCall();
    void _connectTransport();
    bool _hasCapability(const char *name);
    QList<ImapFetchedMessage> _fetch(void *set, bool byUid, ImapFetchForm form);

    MailServerSettings m_settings;
    QByteArray m_hostName;
    MailDeadlines m_deadlines;
    mailimap *m_imap = nullptr;
    bool m_connected = false;
    bool m_broken = false;
    bool m_callCapped = false; // the last call waited only until the nearest time limit
};
