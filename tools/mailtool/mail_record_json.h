#pragma once

#include "mail/protocol/records/mail_attachment_item.h"
#include "mail/protocol/records/mail_folder_item.h"
#include "mail/protocol/records/mail_message_item.h"
#include "mail/protocol/services/imap_results.h"
#include "mail/protocol/services/smtp_results.h"

#include <QList>

#include <nlohmann/json.hpp>

// The JSON the tool prints for the services' records. Keys in snake_case, in a fixed order; attachment
// bytes are never printed, only their size.
namespace MailRecordJson {

using Json = nlohmann::ordered_json;

Json folder(const MailFolderItem &folder);
Json attachment(const MailAttachmentItem &attachment);
// withBody adds the plain and HTML bodies (for whole messages).
Json message(const MailMessageItem &message, bool withBody = false);
Json messages(const QList<MailMessageItem> &messages);
Json loadResult(const MailboxLoadResult &result);
Json syncResult(const FolderSyncResult &result);
Json searchHits(const QList<MailSearchHit> &hits);
Json sendResult(const SmtpSendResult &result);
Json draftResult(const DraftSaveResult &result);

} // namespace MailRecordJson
