#pragma once

#include "mail/store/records/cached_mail_message.h"

#include <QByteArray>
#include <QList>

// A seeded corpus for the search benchmark: every message with a plain body, words drawn with a
// long-tailed frequency from some 400 English and Albanian words (Albanian with their diacritics), 400
// senders, dates over two years, a fifth unread and a twentieth flagged. The same messages are written as
// RFC 822 files for the Maildir of the notmuch reference.
namespace SearchCorpus {

QList<CachedMailMessage> generate(int messages, quint32 seed = 20261217);

// The message as an RFC 822 file: UTF-8 headers (RFC 2047 subject and names) and a text/plain body.
QByteArray rfc822(const CachedMailMessage &message);

} // namespace SearchCorpus
