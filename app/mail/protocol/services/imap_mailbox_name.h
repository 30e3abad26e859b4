#pragma once

#include <QString>

// IMAP mailbox names travel in modified UTF-7 (RFC 3501, 5.1.3): "Entw&APw-rfe" is "Entwürfe", "&-" is "&".
// Names are kept as sent for commands; this gives the text to show and to match folder roles by.
namespace ImapMailboxName {

// The decoded name; a malformed shifted run is kept as it stands.
QString decode(const QString &encoded);

} // namespace ImapMailboxName
