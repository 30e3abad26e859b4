/*
 * Turns the mail service records into ordered JSON values for the tool to print: folders,
 * attachments, messages, first-load, sync and search results, and send and draft outcomes. The
 * larger builders nest the smaller ones, so loadResult and syncResult reuse folder and messages,
 * searchHits and messages reuse message, and message reuses attachment through a local helper.
 * Absent optional values become JSON null instead of being dropped, so an object of a given kind
 * always carries the same keys, except the three body keys that message adds only when asked.
 * Every piece of text passes through toUtf8 before it enters the JSON.
 */
#include "mail_record_json.h"

#include "foundation/storage/iso_date_time.h"
#include "foundation/storage/json_text.h"
#include "mailbox/mail_error_text.h"

#include <array>
#include <optional>
#include <utility>

namespace MailRecordJson {

namespace {

using JsonText::toUtf8;

// The table's order is the order in which flags appear in a folder's "flags" array, and a flag
// without an entry here is never printed. For a mailbox with trash and hasNoChildren set, the
// output is ["trash", "hasnochildren"], whatever order the flags were set in.
constexpr std::array<std::pair<MailboxFlag, const char *>, 18> kFlagNames{{
    {MailboxFlag::inbox, "inbox"},
    {MailboxFlag::sent, "sent"},
    {MailboxFlag::drafts, "drafts"},
    {MailboxFlag::trash, "trash"},
    {MailboxFlag::junk, "junk"},
    {MailboxFlag::archive, "archive"},
    {MailboxFlag::flagged, "flagged"},
    {MailboxFlag::noSelect, "noselect"},
    {MailboxFlag::all, "all"},
    {MailboxFlag::important, "important"},
    {MailboxFlag::hasChildren, "haschildren"},
    {MailboxFlag::hasNoChildren, "hasnochildren"},
    {MailboxFlag::noInferiors, "noinferiors"},
    {MailboxFlag::marked, "marked"},
    {MailboxFlag::unmarked, "unmarked"},
    {MailboxFlag::subscribed, "subscribed"},
    {MailboxFlag::remote, "remote"},
    {MailboxFlag::nonExistent, "nonexistent"},
}};

// An absent value becomes null so the key stays in the object; a present one is written as a
// number.
Json optionalNumber(const std::optional<qint64> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

// Same rule as optionalNumber: absent gives null, present gives the UTF-8 text.
Json optionalText(const std::optional<QString> &value)
{
    return value ? Json(toUtf8(*value)) : Json(nullptr);
}

// Keeps the input order; an empty list gives [] rather than null.
Json texts(const QStringList &values)
{
    Json out = Json::array();
    for (const QString &value : values)
        out.push_back(toUtf8(value));
    return out;
}

// Each entry goes through attachment, so only metadata is emitted; an empty list gives [].
Json attachments(const QList<MailAttachmentItem> &items)
{
    Json out = Json::array();
    for (const MailAttachmentItem &item : items)
        out.push_back(attachment(item));
    return out;
}

} // namespace

// messages and unseen are always plain numbers, while uid_validity, uid_next and highest_mod_seq
// are null when the mailbox does not have them.
Json folder(const MailFolderItem &folder)
{
    const Mailbox &mailbox = folder.mailbox();
    Json flags = Json::array();
    for (const auto &[flag, name] : kFlagNames) {
        if (mailbox.hasFlag(flag))
            flags.push_back(name);
    }
    Json json = Json::object();
    json["path"] = toUtf8(mailbox.path);
    json["name"] = toUtf8(folder.name());
    json["separator"] = toUtf8(mailbox.pathSeparator);
    json["flags"] = flags;
    json["messages"] = mailbox.messagesExists;
    json["unseen"] = mailbox.messagesUnseen;
    json["uid_validity"] = optionalNumber(mailbox.uidValidity);
    json["uid_next"] = optionalNumber(mailbox.uidNext);
    json["highest_mod_seq"] = optionalNumber(mailbox.highestModSequence);
    return json;
}

Json attachment(const MailAttachmentItem &attachment)
{
    Json json = Json::object();
    json["file_name"] = toUtf8(attachment.fileName);
    json["mime_type"] = toUtf8(attachment.mimeType);
    json["size"] = attachment.size;
    json["content_id"] = optionalText(attachment.contentId);
    return json;
}

// withBody is the only switch: without it the object has no inline_resources, body_text or
// body_html keys at all, which is the form lists and search hits use.
Json message(const MailMessageItem &item, bool withBody)
{
    const MimeMessage &mime = item.message();
    Json json = Json::object();
    json["uid"] = optionalNumber(mime.uid);
    json["sequence_id"] = optionalNumber(mime.sequenceId);
    json["subject"] = toUtf8(item.subject());
    json["sender"] = toUtf8(item.sender());
    json["sender_email"] = toUtf8(item.senderEmail());
    json["to"] = toUtf8(item.toRecipients());
    json["cc"] = toUtf8(item.ccRecipients());
    // received_at is null when the item has no receipt time, otherwise the time as IsoDateTime
    // formats it.
    json["received_at"] = item.receivedAt() ? Json(toUtf8(IsoDateTime::format(*item.receivedAt()))) : Json();
    json["is_seen"] = item.isSeen();
    json["is_flagged"] = item.isFlagged();
    json["flags"] = texts(mime.flags);
    json["size"] = mime.size;
    json["message_id"] = toUtf8(mime.messageId);
    json["preview"] = toUtf8(item.preview());
    json["has_attachments"] = item.hasAttachments();
    json["attachments"] = attachments(item.attachments());
    if (withBody) {
        json["inline_resources"] = attachments(item.inlineResources());
        json["body_text"] = toUtf8(item.bodyText());
        json["body_html"] = optionalText(item.bodyHtml());
    }
    return json;
}

// Calls message with its default, so list entries never carry bodies or inline resources.
Json messages(const QList<MailMessageItem> &items)
{
    Json out = Json::array();
    for (const MailMessageItem &item : items)
        out.push_back(message(item));
    return out;
}

// The inbox is written on its own under "inbox", beside the folders array and the first messages.
Json loadResult(const MailboxLoadResult &result)
{
    Json folders = Json::array();
    for (const MailFolderItem &item : result.folders)
        folders.push_back(folder(item));
    Json json = Json::object();
    json["inbox"] = folder(result.inbox);
    json["folders"] = folders;
    json["messages"] = messages(result.messages);
    return json;
}

Json syncResult(const FolderSyncResult &result)
{
    Json json = Json::object();
    json["folder"] = folder(result.folder);
    json["uid_validity"] = optionalNumber(result.uidValidity);
    json["uid_next"] = optionalNumber(result.uidNext);
    json["highest_mod_seq"] = optionalNumber(result.highestModSequence);
    json["rebuilt"] = result.rebuilt;
    json["window_start"] = optionalNumber(result.windowStart);
    json["window_end"] = optionalNumber(result.windowEnd);
    json["messages"] = messages(result.messages);
    return json;
}

// Each hit becomes an object that pairs the folder path with its message, without bodies, so equal
// UIDs from different folders stay apart.
Json searchHits(const QList<MailSearchHit> &hits)
{
    Json out = Json::array();
    for (const MailSearchHit &hit : hits) {
        Json json = Json::object();
        json["folder"] = toUtf8(hit.folder.path());
        json["message"] = message(hit.message);
        out.push_back(json);
    }
    return out;
}

// sent_copy_warning is null unless a sent-copy error was reported, in which case MailErrorText
// turns that error into the warning text.
Json sendResult(const SmtpSendResult &result)
{
    Json json = Json::object();
    json["sent"] = result.sent;
    json["saved_to_sent"] = result.savedToSent;
    const std::optional<QString> warning =
        result.sentCopyError ? std::optional<QString>(MailErrorText::sentCopyWarning(*result.sentCopyError))
                             : std::nullopt;
    json["sent_copy_warning"] = optionalText(warning);
    return json;
}

Json draftResult(const DraftSaveResult &result)
{
    Json json = Json::object();
    json["folder"] = toUtf8(result.folder);
    // uid is null when the saved draft has no UID.
    json["uid"] = optionalNumber(result.uid);
    return json;
}

} // namespace MailRecordJson
