#pragma once

#include "mail/protocol/message/mail_envelope.h"
#include "mail/protocol/message/mail_fetch_info.h"

#include <QByteArray>

#include <optional>

// One FETCH answer: identity, flags and size, and either the envelope (headers-only form) or the
// complete raw message (whole-message form).
struct ImapFetchedMessage {
    MailFetchInfo fetch;
    std::optional<MailEnvelope> envelope;
    std::optional<QByteArray> raw;

    bool operator==(const ImapFetchedMessage &) const = default;
};

// The two fetch forms: UID FLAGS RFC822.SIZE ENVELOPE, or UID FLAGS RFC822.SIZE BODY.PEEK[].
enum class ImapFetchForm { headers, whole };
