#pragma once

#include "mail/protocol/services/imap_fetched_message.h"

#include <QList>

struct mailimap_fetch_type;
struct clist_s;

// Builds libetpan fetch requests and turns their answers into plain values.
class ImapFetchReader {
public:
    // UID FLAGS RFC822.SIZE and ENVELOPE or BODY.PEEK[]; the caller frees it.
    static mailimap_fetch_type *fetchType(ImapFetchForm form);
    // Every message of a fetch answer (a clist of mailimap_msg_att); the caller frees the list.
    static QList<ImapFetchedMessage> read(clist_s *result);
};
