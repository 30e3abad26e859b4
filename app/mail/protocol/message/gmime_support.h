#pragma once

// Conversions from GMime values to our own types. Only the MIME wrapper's sources include this header.

#include "mail/protocol/records/mail_address.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include "mail/protocol/message/gmime_include.h"

#include <optional>

namespace gmime {
// A UTF-8 text from GMime (nullptr gives an empty text; invalid bytes become U+FFFD).
QString text(const char *utf8);
// The mailboxes of an address list, members of groups included, names decoded.
QList<MailAddress> addresses(InternetAddressList *list);
std::optional<QDateTime> dateTime(GDateTime *date);
// Rewrites every "B" encoded word as an equivalent "Q" word. GMime joins the payloads of adjacent encoded
// words before decoding them, which loses the text after a padded Base64 word ("=?UTF-8?B?w4s=?=
// =?UTF-8?B?cmlu?=" decodes to "Ë" alone); joined Q payloads decode correctly, split characters included.
QByteArray normalizeEncodedWords(const QByteArray &raw);
// A raw header value (RFC 2047 words, stray 8-bit bytes) as text.
QString decodeHeader(const QByteArray &raw);
// An address header value parsed into mailboxes.
QList<MailAddress> parseAddresses(const QByteArray &raw);
// The raw (undecoded, unfolded) value of the first header of this name, empty when missing.
QByteArray rawHeader(GMimeObject *object, const char *name);
// Bytes in the given charset as text; unknown charsets and invalid bytes fall back to a best guess.
QString decodeCharset(const QByteArray &bytes, const QString &charset);
} // namespace gmime
