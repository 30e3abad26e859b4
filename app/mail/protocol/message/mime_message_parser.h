#pragma once

#include "mail/protocol/message/mail_envelope.h"
#include "mail/protocol/message/mail_fetch_info.h"
#include "mail/protocol/message/mime_parse_limits.h"
#include "mail/protocol/records/mail_address.h"
#include "mail/protocol/records/mime_message.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The one place that talks to the MIME library. Turns raw RFC 822 bytes or envelope data into
// MimeMessage values. Never throws and never fails: broken input gives a best-effort record.
// Safe to call from several worker threads at once.
class MimeMessageParser {
public:
    static MimeMessage parse(const QByteArray &raw, const MailFetchInfo &fetch = {},
                             const MimeParseLimits &limits = {});
    static MimeMessage fromEnvelope(const MailEnvelope &envelope);

    // An address header value ("A <a@x.org>, Group: b@x.org;"), groups flattened, names decoded.
    static QList<MailAddress> parseAddressList(const QString &text);
    // A header text with RFC 2047 encoded words (and stray 8-bit bytes) decoded.
    static QString decodeHeaderText(const QByteArray &raw);
    static std::optional<QDateTime> parseDate(const QString &text);

private:
    static void _ensureInitialized();
};
