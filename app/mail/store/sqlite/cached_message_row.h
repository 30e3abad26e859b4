#pragma once

#include "mail/store/records/cached_mail_message.h"

class SqliteStatement;

// Reads the current row of a message SELECT whose columns come in the table's order (account_id,
// folder_path, uid, message_id, subject, sender_name, sender_email, preview, received_at, is_seen,
// is_flagged, has_attachments, body_text, body_html, updated_at, recipients) straight into the record.
// Same result and same MailRecordFormatError as CachedMailMessage::fromJson over the row's map, without
// building the map: pages of the list are read often and carry bodies.
namespace CachedMessageRow {

CachedMailMessage read(const SqliteStatement &statement);

// Binds the record to parameters 1 to 16 of an INSERT whose columns come in the same order, with the
// values of CachedMailMessage::toJson (texts, NULL for absent ones, flags as 1/0, local ISO dates).
void bind(SqliteStatement &statement, const CachedMailMessage &message);

} // namespace CachedMessageRow
