// The commands on many messages of the selected folder at once, each as one UID set.
#include "mail/protocol/services/imap_connection.h"

#include "mail/protocol/services/mail_failure.h"

#include <libetpan/libetpan.h>

#include <algorithm>

namespace {

// Frees the set when the scope ends, also when _check throws, so one set can serve every command
// in moveUids.
struct SetOwner {
    mailimap_set *set;
    ~SetOwner() { mailimap_set_free(set); }
};

// The UIDs as a set of ranges: sorted, duplicates dropped, each run of consecutive UIDs one range.
mailimap_set *uidSet(QList<qint64> uids)
{
    // For example, {9, 3, 4, 5, 9, 12} becomes 3:5, 9, 12: sorting and deduplicating first lets
    // each run be found as neighbours that differ by one.
    std::sort(uids.begin(), uids.end());
    uids.erase(std::unique(uids.begin(), uids.end()), uids.end());
    mailimap_set *set = mailimap_set_new_empty();
    qsizetype i = 0;
    while (i < uids.size()) {
        qsizetype j = i;
        while (j + 1 < uids.size() && uids.at(j + 1) == uids.at(j) + 1)
            ++j;
        const auto first = static_cast<uint32_t>(uids.at(i));
        const auto last = static_cast<uint32_t>(uids.at(j));
        if (first == last)
            mailimap_set_add_single(set, first);
        else
            mailimap_set_add_interval(set, first, last);
        i = j + 1;
    }
    return set;
}

mailimap_flag *oneFlag(const QString &flag)
{
    const QString lower = flag.toLower();
    // The five system flags that have their own constructors are matched case-insensitively. Other
    // flags that start with a backslash go out as extensions without the backslash, and anything
    // else as a keyword such as $Forwarded.
    if (lower == QLatin1String("\\seen"))
        return mailimap_flag_new_seen();
    if (lower == QLatin1String("\\flagged"))
        return mailimap_flag_new_flagged();
    if (lower == QLatin1String("\\answered"))
        return mailimap_flag_new_answered();
    if (lower == QLatin1String("\\deleted"))
        return mailimap_flag_new_deleted();
    if (lower == QLatin1String("\\draft"))
        return mailimap_flag_new_draft();
    if (flag.startsWith(QLatin1Char('\\')))
        return mailimap_flag_new_flag_extension(strdup(flag.mid(1).toUtf8().constData()));
    return mailimap_flag_new_flag_keyword(strdup(flag.toUtf8().constData()));
}

} // namespace

QList<qint64> ImapConnection::uidSearchPresent(const QList<qint64> &uids)
{
    if (uids.isEmpty())
        return {};
    _prepareCall();
    mailimap_search_key *key = mailimap_search_key_new_uid(uidSet(uids));
    clist *result = nullptr;
    // The search key is limited to the given UID set, so the answer is the subset of those UIDs
    // that the folder still holds.
    const int code = mailimap_uid_search(m_imap, nullptr, key, &result);
    mailimap_search_key_free(key);
    _check(code, "UID SEARCH");
    QList<qint64> present;
    // A null result gives an empty list, so the caller counts every UID as gone.
    if (!result)
        return present;
    for (clistiter *it = clist_begin(result); it; it = clist_next(it))
        present << *static_cast<uint32_t *>(clist_content(it));
    mailimap_search_result_free(result);
    // Sorted because the order of the server's answer is not relied on.
    std::sort(present.begin(), present.end());
    return present;
}

void ImapConnection::storeFlagUids(const QList<qint64> &uids, const QString &flag, bool add)
{
    if (uids.isEmpty())
        return;
    _prepareCall();
    SetOwner set{uidSet(uids)};
    mailimap_flag_list *flags = mailimap_flag_list_new_empty();
    mailimap_flag_list_add(flags, oneFlag(flag));
    // The silent forms tell the server not to send back the new flags of each message.
    mailimap_store_att_flags *att = add ? mailimap_store_att_flags_new_add_flags_silent(flags)
                                        : mailimap_store_att_flags_new_remove_flags_silent(flags);
    const int code = mailimap_uid_store(m_imap, set.set, att);
    mailimap_store_att_flags_free(att);
    _check(code, "UID STORE");
}

void ImapConnection::moveUids(const QList<qint64> &uids, const QString &targetPath)
{
    if (uids.isEmpty())
        return;
    const QByteArray target = targetPath.toUtf8();
    SetOwner set{uidSet(uids)};
    // Thanks to the cached capabilities, CAPABILITY is sent at most once for this check.
    if (_hasCapability("MOVE")) {
        _prepareCall();
        _check(mailimap_uid_move(m_imap, set.set, target.constData()), "UID MOVE");
        return;
    }
    _prepareCall();
    _check(mailimap_uid_copy(m_imap, set.set, target.constData()), "UID COPY");
    // Without MOVE the sequence is copy, mark \Deleted, then UID EXPUNGE of these UIDs only, so
    // other messages already marked \Deleted stay in the folder.
    storeFlagUids(uids, QStringLiteral("\\Deleted"), true);
    _prepareCall();
    _check(mailimap_uid_expunge(m_imap, set.set), "UID EXPUNGE");
}
