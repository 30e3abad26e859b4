/*
 * Times one bare libetpan session in phases: opening (connect, TLS, LOGIN, SELECT), the UID FETCH
 * call alone, freeing its parsed answer, and the whole session. Each failing step returns through
 * one helper that records the step and libetpan code and frees the session, so no early return
 * leaves it open.
 */
#include "bare_imap_fetch.h"

#include <QElapsedTimer>

#include <libetpan/libetpan.h>

BareImapFetch::Result BareImapFetch::uidFetch(const QString &host, int port, const QString &user,
                                              const QString &password, const QString &mailbox,
                                              qint64 firstUid, qint64 lastUid)
{
    Result result;
    QElapsedTimer total;
    total.start();
    mailimap *imap = mailimap_new(0, nullptr);
    const QByteArray hostBytes = host.toUtf8();
    const QByteArray userBytes = user.toUtf8();
    const QByteArray passwordBytes = password.toUtf8();
    const QByteArray mailboxBytes = mailbox.toUtf8();
    // Writes the error into the shared result and returns a copy with ok still false, keeping any
    // timings and message count already taken.
    auto fail = [&](const char *step, int code) {
        result.error = QStringLiteral("%1 failed (%2)").arg(QString::fromLatin1(step)).arg(code);
        mailimap_free(imap);
        return result;
    };
    // Both greeting codes count as connected, whether or not the server says it has already
    // authenticated.
    int code = mailimap_ssl_connect(imap, hostBytes.constData(), static_cast<uint16_t>(port));
    if (code != MAILIMAP_NO_ERROR_AUTHENTICATED && code != MAILIMAP_NO_ERROR_NON_AUTHENTICATED)
        return fail("connect", code);
    code = mailimap_login(imap, userBytes.constData(), passwordBytes.constData());
    if (code != MAILIMAP_NO_ERROR)
        return fail("LOGIN", code);
    code = mailimap_select(imap, mailboxBytes.constData());
    if (code != MAILIMAP_NO_ERROR)
        return fail("SELECT", code);

    // Taken before the fetch request is built, so building it is counted in the total but in
    // neither phase.
    result.openMs = double(total.nsecsElapsed()) / 1e6;
    mailimap_fetch_type *type = mailimap_fetch_type_new_fetch_att_list_empty();
    mailimap_fetch_type_new_fetch_att_list_add(type, mailimap_fetch_att_new_uid());
    mailimap_fetch_type_new_fetch_att_list_add(type, mailimap_fetch_att_new_flags());
    mailimap_fetch_type_new_fetch_att_list_add(type, mailimap_fetch_att_new_rfc822_size());
    mailimap_fetch_type_new_fetch_att_list_add(type, mailimap_fetch_att_new_envelope());
    // One interval set, so firstUid 1 and lastUid 1000 ask for UIDs 1:1000 in a single command.
    mailimap_set *set =
        mailimap_set_new_interval(static_cast<uint32_t>(firstUid), static_cast<uint32_t>(lastUid));
    clist *answer = nullptr;
    QElapsedTimer fetch;
    fetch.start();
    code = mailimap_uid_fetch(imap, set, type, &answer);
    // Read right after the call, before the set and fetch type are freed, so fetchMs covers only
    // the round trip and parsing.
    result.fetchMs = double(fetch.nsecsElapsed()) / 1e6;
    mailimap_set_free(set);
    mailimap_fetch_type_free(type);
    // The answer is counted and freed even when the command failed, so a failing result still
    // reports how much arrived.
    if (answer) {
        result.messages = clist_count(answer);
        QElapsedTimer freeing;
        freeing.start();
        mailimap_fetch_list_free(answer);
        result.freeMs = double(freeing.nsecsElapsed()) / 1e6;
    }
    if (code != MAILIMAP_NO_ERROR)
        return fail("UID FETCH", code);
    // LOGOUT only on success, so totalMs includes logging out and freeing the session.
    mailimap_logout(imap);
    mailimap_free(imap);
    result.totalMs = double(total.nsecsElapsed()) / 1e6;
    result.ok = true;
    return result;
}
