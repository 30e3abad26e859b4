/*
 * Runs the IMAP commands of an open ImapConnection through libetpan: listing and selecting
 * mailboxes, unseen counts and searches, fetching, flag changes, moves, appends, folder creation
 * and expunges. Commands call _prepareCall before talking to the server and pass the libetpan
 * return code to _check. Each libetpan object built here is freed before returning, and the
 * SetOwner guard frees message sets even if _check does not return normally. Fetch requests and
 * answers go through ImapFetchReader. Mailbox values keep paths exactly as the server sent them.
 */
#include "mail/protocol/services/imap_connection.h"

#include "mail/protocol/services/imap_fetch_reader.h"
#include "mail/protocol/services/imap_mailbox_name.h"
#include "mail/protocol/services/mail_failure.h"

#include <libetpan/libetpan.h>

// The commands of an open session; connecting, checking answers and recovering are in imap_connection.cpp.

namespace {

// Scope guard that frees a libetpan message set when it goes out of scope, so every exit path
// releases it.
struct SetOwner {
    mailimap_set *set;
    ~SetOwner() { mailimap_set_free(set); }
};

// Builds a libetpan flag list for STORE or APPEND, in the order given.
mailimap_flag_list *flagList(const QStringList &flags)
{
    mailimap_flag_list *list = mailimap_flag_list_new_empty();
    for (const QString &flag : flags) {
        // System flags match case-insensitively, so "\\SEEN" and "\\seen" both give the seen flag.
        // Any other backslash flag, e.g. "\\Important", becomes an extension stored without its
        // backslash ("Important"). A plain word such as "$Label1" becomes a keyword with its case
        // kept.
        const QString lower = flag.toLower();
        mailimap_flag *item = nullptr;
        if (lower == QLatin1String("\\seen"))
            item = mailimap_flag_new_seen();
        else if (lower == QLatin1String("\\flagged"))
            item = mailimap_flag_new_flagged();
        else if (lower == QLatin1String("\\answered"))
            item = mailimap_flag_new_answered();
        else if (lower == QLatin1String("\\deleted"))
            item = mailimap_flag_new_deleted();
        else if (lower == QLatin1String("\\draft"))
            item = mailimap_flag_new_draft();
        else if (flag.startsWith(QLatin1Char('\\')))
            item = mailimap_flag_new_flag_extension(strdup(flag.mid(1).toUtf8().constData()));
        else
            item = mailimap_flag_new_flag_keyword(strdup(flag.toUtf8().constData()));
        // The strdup copies belong to the list, which the caller frees with
        // mailimap_flag_list_free or hands on to another libetpan object.
        mailimap_flag_list_add(list, item);
    }
    return list;
}

// Turns LIST mailbox attributes back into backslash text for mailboxFlagsFromAttributes; a null
// pointer gives an empty list.
QStringList listAttributes(const mailimap_mbx_list_flags *flags)
{
    QStringList out;
    if (!flags)
        return out;
    // At most one of Marked, Noselect or Unmarked comes from the single-flag part; other values
    // add nothing.
    if (flags->mbf_type == MAILIMAP_MBX_LIST_FLAGS_SFLAG) {
        switch (flags->mbf_sflag) {
        case MAILIMAP_MBX_LIST_SFLAG_MARKED:
            out << QStringLiteral("\\Marked");
            break;
        case MAILIMAP_MBX_LIST_SFLAG_NOSELECT:
            out << QStringLiteral("\\Noselect");
            break;
        case MAILIMAP_MBX_LIST_SFLAG_UNMARKED:
            out << QStringLiteral("\\Unmarked");
            break;
        default:
            break;
        }
    }
    // Other attributes sit in a separate list. An extension gets a backslash only when it lacks
    // one, so "Sent" and "\\Sent" both give "\\Sent".
    if (flags->mbf_oflags) {
        for (clistiter *it = clist_begin(flags->mbf_oflags); it; it = clist_next(it)) {
            const auto *oflag = static_cast<mailimap_mbx_list_oflag *>(clist_content(it));
            if (oflag->of_type == MAILIMAP_MBX_LIST_OFLAG_NOINFERIORS) {
                out << QStringLiteral("\\Noinferiors");
            } else if (oflag->of_flag_ext) {
                QString text = QString::fromUtf8(oflag->of_flag_ext);
                if (!text.startsWith(QLatin1Char('\\')))
                    text.prepend(QLatin1Char('\\'));
                out << text;
            }
        }
    }
    return out;
}

// Search key for uidSearchFlag: "FLAGGED" selects flagged messages, and any other name selects
// unseen ones.
mailimap_search_key *flagKey(const QByteArray &name)
{
    // calloc zeroes the whole key, so only the type needs setting; these two key types carry no
    // data.
    auto *key = static_cast<mailimap_search_key *>(calloc(1, sizeof(mailimap_search_key)));
    key->sk_type = name == "FLAGGED" ? MAILIMAP_SEARCH_KEY_FLAGGED : MAILIMAP_SEARCH_KEY_UNSEEN;
    return key;
}

// Widens each 32-bit UID in a search answer to qint64 and frees the answer. A null answer gives an
// empty list.
QList<qint64> uidList(clist *result)
{
    QList<qint64> out;
    if (!result)
        return out;
    for (clistiter *it = clist_begin(result); it; it = clist_next(it))
        out << *static_cast<uint32_t *>(clist_content(it));
    // The answer is freed here, so callers must not use or free it after this call.
    mailimap_search_result_free(result);
    return out;
}

} // namespace

// LIST "" "*" asks for every mailbox at every level. A null answer yields an empty list.
QList<Mailbox> ImapConnection::list()
{
    _prepareCall();
    clist *result = nullptr;
    _check(mailimap_list(m_imap, "", "*", &result), "LIST");
    QList<Mailbox> out;
    if (!result)
        return out;
    for (clistiter *it = clist_begin(result); it; it = clist_next(it)) {
        const auto *entry = static_cast<mailimap_mailbox_list *>(clist_content(it));
        Mailbox mailbox;
        mailbox.path = QString::fromUtf8(entry->mb_name);
        // A mailbox with no hierarchy delimiter gets an empty separator, and its whole path is
        // used as the name.
        mailbox.pathSeparator = entry->mb_delimiter ? QString(QLatin1Char(entry->mb_delimiter)) : QString();
        // The path stays as the server sent it (commands name the mailbox by it); the name is shown.
        mailbox.name = ImapMailboxName::decode(
            mailbox.pathSeparator.isEmpty() ? mailbox.path : mailbox.path.section(mailbox.pathSeparator, -1));
        // Example: path "INBOX.Sent" with separator "." gives the name decode("Sent"), and the
        // path stays "INBOX.Sent".
        mailbox.flags = mailboxFlagsFromAttributes(listAttributes(entry->mb_flag));
        out << mailbox;
    }
    mailimap_list_result_free(result);
    return out;
}

// Selects the mailbox and returns a copy of it carrying the server's counts, UIDVALIDITY, UIDNEXT
// and, with CONDSTORE, the highest mod-sequence.
Mailbox ImapConnection::select(const Mailbox &mailbox)
{
    _prepareCall();
    const QByteArray path = mailbox.path.toUtf8();
    Mailbox out = mailbox;
    // The copied fields are cleared first, so values from the caller's Mailbox never survive a
    // select that does not report them.
    out.highestModSequence.reset();
    if (_hasCapability("CONDSTORE")) {
        _prepareCall();
        uint64_t modSeq = 0;
        _check(mailimap_select_condstore(m_imap, path.constData(), &modSeq), "SELECT");
        // A zero mod-sequence is read as not reported and leaves the field empty.
        if (modSeq > 0)
            out.highestModSequence = static_cast<qint64>(modSeq);
    } else {
        _check(mailimap_select(m_imap, path.constData()), "SELECT");
    }
    const mailimap_selection_info *info = m_imap->imap_selection_info;
    out.uidValidity.reset();
    out.uidNext.reset();
    // Without selection info, messagesExists keeps the value the caller passed in.
    if (info) {
        out.messagesExists = static_cast<int>(info->sel_exists);
        if (info->sel_uidvalidity)
            out.uidValidity = info->sel_uidvalidity;
        if (info->sel_uidnext)
            out.uidNext = info->sel_uidnext;
    }
    return out;
}

// STATUS (UNSEEN) for one mailbox by path. It returns 0 when the answer has no UNSEEN item.
int ImapConnection::statusUnseen(const QString &path)
{
    _prepareCall();
    mailimap_status_att_list *atts = mailimap_status_att_list_new_empty();
    mailimap_status_att_list_add(atts, MAILIMAP_STATUS_ATT_UNSEEN);
    mailimap_mailbox_data_status *result = nullptr;
    const QByteArray mb = path.toUtf8();
    const int code = mailimap_status(m_imap, mb.constData(), atts, &result);
    // The attribute list is freed before _check runs, so it is released whether or not the command
    // succeeded.
    mailimap_status_att_list_free(atts);
    _check(code, "STATUS");
    int unseen = 0;
    if (result) {
        for (clistiter *it = clist_begin(result->st_info_list); it; it = clist_next(it)) {
            const auto *info = static_cast<struct mailimap_status_info *>(clist_content(it));
            if (info->st_att == MAILIMAP_STATUS_ATT_UNSEEN)
                unseen = static_cast<int>(info->st_value);
        }
        mailimap_mailbox_data_status_free(result);
    }
    return unseen;
}

// UID SEARCH on the selected mailbox with no charset. The key is freed before _check, and the
// answer is handed to uidList, which frees it.
QList<qint64> ImapConnection::uidSearchFlag(const QByteArray &flag)
{
    _prepareCall();
    mailimap_search_key *key = flagKey(flag);
    clist *result = nullptr;
    const int code = mailimap_uid_search(m_imap, nullptr, key, &result);
    mailimap_search_key_free(key);
    _check(code, "UID SEARCH");
    return uidList(result);
}

QList<qint64> ImapConnection::uidSearchText(const QString &text, bool utf8Charset)
{
    _prepareCall();
    mailimap_search_key *key = mailimap_search_key_new_text(strdup(text.toUtf8().constData()));
    clist *result = nullptr;
    // The UTF-8 charset is sent only on request; without it the server reads the text with its
    // default charset.
    const int code = mailimap_uid_search(m_imap, utf8Charset ? "UTF-8" : nullptr, key, &result);
    mailimap_search_key_free(key);
    _check(code, "UID SEARCH");
    return uidList(result);
}

// Shared by the fetch commands. It takes ownership of setPointer, sends FETCH or UID FETCH with
// the requested form and returns the parsed messages.
QList<ImapFetchedMessage> ImapConnection::_fetch(void *setPointer, bool byUid, ImapFetchForm form)
{
    SetOwner set{static_cast<mailimap_set *>(setPointer)};
    _prepareCall();
    mailimap_fetch_type *type = ImapFetchReader::fetchType(form);
    clist *result = nullptr;
    const int code = byUid ? mailimap_uid_fetch(m_imap, set.set, type, &result)
                           : mailimap_fetch(m_imap, set.set, type, &result);
    mailimap_fetch_type_free(type);
    // A partial answer that came with an error is dropped before _check, so nothing is left to
    // free if _check does not return.
    if (code != MAILIMAP_NO_ERROR && result) {
        mailimap_fetch_list_free(result);
        result = nullptr;
    }
    _check(code, byUid ? "UID FETCH" : "FETCH");
    QList<ImapFetchedMessage> out = ImapFetchReader::read(result);
    if (result)
        mailimap_fetch_list_free(result);
    return out;
}

// An empty UID list returns at once without a command, since a set with no members cannot be sent.
QList<ImapFetchedMessage> ImapConnection::fetchUids(const QList<qint64> &uids, ImapFetchForm form)
{
    if (uids.isEmpty())
        return {};
    mailimap_set *set = mailimap_set_new_empty();
    for (qint64 uid : uids)
        mailimap_set_add_single(set, static_cast<uint32_t>(uid));
    return _fetch(set, true, form);
}

// Inclusive UID range; both ends are truncated to 32 bits.
QList<ImapFetchedMessage> ImapConnection::fetchUidRange(qint64 first, qint64 last, ImapFetchForm form)
{
    return _fetch(mailimap_set_new_interval(static_cast<uint32_t>(first), static_cast<uint32_t>(last)), true,
                  form);
}

QList<ImapFetchedMessage> ImapConnection::fetchSequenceRange(qint64 first, qint64 last, ImapFetchForm form)
{
    return _fetch(mailimap_set_new_interval(static_cast<uint32_t>(first), static_cast<uint32_t>(last)), false,
                  form);
}

// Adds or removes one flag on one message, by UID or by sequence number. The silent forms ask the
// server not to echo the new flags.
void ImapConnection::storeFlag(qint64 id, bool byUid, const QString &flag, bool add)
{
    _prepareCall();
    SetOwner set{mailimap_set_new_single(static_cast<uint32_t>(id))};
    mailimap_flag_list *flags = flagList({flag});
    // The flag list is handed to att and is not freed separately.
    mailimap_store_att_flags *att = add ? mailimap_store_att_flags_new_add_flags_silent(flags)
                                        : mailimap_store_att_flags_new_remove_flags_silent(flags);
    const int code = byUid ? mailimap_uid_store(m_imap, set.set, att) : mailimap_store(m_imap, set.set, att);
    mailimap_store_att_flags_free(att);
    _check(code, "STORE");
}

// Moves one message by UID. With MOVE this is a single command. Otherwise it copies the message,
// marks it \Deleted and removes only that UID with UID EXPUNGE.
void ImapConnection::moveUid(qint64 uid, const QString &targetPath)
{
    const QByteArray target = targetPath.toUtf8();
    SetOwner set{mailimap_set_new_single(static_cast<uint32_t>(uid))};
    if (_hasCapability("MOVE")) {
        _prepareCall();
        _check(mailimap_uid_move(m_imap, set.set, target.constData()), "UID MOVE");
        return;
    }
    _prepareCall();
    _check(mailimap_uid_copy(m_imap, set.set, target.constData()), "UID COPY");
    storeFlag(uid, true, QStringLiteral("\\Deleted"), true);
    uidExpunge(uid);
}

// Same as moveUid but by sequence number. Without MOVE, the removal uses plain EXPUNGE, which
// removes every message in the selected mailbox that carries \Deleted.
void ImapConnection::moveSequence(qint64 sequence, const QString &targetPath)
{
    const QByteArray target = targetPath.toUtf8();
    SetOwner set{mailimap_set_new_single(static_cast<uint32_t>(sequence))};
    _prepareCall();
    if (_hasCapability("MOVE")) {
        _prepareCall();
        _check(mailimap_move(m_imap, set.set, target.constData()), "MOVE");
        return;
    }
    _check(mailimap_copy(m_imap, set.set, target.constData()), "COPY");
    storeFlag(sequence, false, QStringLiteral("\\Deleted"), true);
    expunge();
}

// APPEND with flags and no date. It returns the new UID when the server reports one through
// UIDPLUS.
std::optional<qint64> ImapConnection::append(const QString &path, const QByteArray &message,
                                             const QStringList &flags)
{
    _prepareCall();
    const QByteArray mb = path.toUtf8();
    mailimap_flag_list *list = flagList(flags);
    uint32_t uidValidity = 0;
    uint32_t uid = 0;
    const int code = mailimap_uidplus_append(m_imap, mb.constData(), list, nullptr, message.constData(),
                                             static_cast<size_t>(message.size()), &uidValidity, &uid);
    mailimap_flag_list_free(list);
    _check(code, "APPEND");
    // uid starts at 0 and stays 0 when the server gives no APPENDUID, so that case yields nullopt.
    if (uid == 0)
        return std::nullopt;
    return static_cast<qint64>(uid);
}

void ImapConnection::create(const QString &path)
{
    _prepareCall();
    const QByteArray mb = path.toUtf8();
    _check(mailimap_create(m_imap, mb.constData()), "CREATE");
}

// Removes only the given UID, and only if it already carries \Deleted.
void ImapConnection::uidExpunge(qint64 uid)
{
    _prepareCall();
    SetOwner set{mailimap_set_new_single(static_cast<uint32_t>(uid))};
    _check(mailimap_uid_expunge(m_imap, set.set), "UID EXPUNGE");
}

void ImapConnection::expunge()
{
    _prepareCall();
    _check(mailimap_expunge(m_imap), "EXPUNGE");
}
