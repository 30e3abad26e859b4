/*
 * Converts a cached message to and from its messages-row JSON map and answers two small questions
 * about it. fromJson and toJson use the same keys and MailRecordJson helpers, with flags stored as
 * 1/0 and dates as local ISO text; CachedMessageRow applies the same rules to SQLite rows
 * directly.
 */
#include "mail/store/records/cached_mail_message.h"

#include "mail/store/records/mail_record_json.h"

using namespace MailRecordJson;

bool CachedMailMessage::hasBody() const
{
    // Text made of white space only, such as "\n  ", does not count as a body; an absent body
    // counts the same as an empty one.
    const auto filled = [](const std::optional<QString> &text) { return text && !text->trimmed().isEmpty(); };
    return filled(bodyText) || filled(bodyHtml);
}

CachedMailMessage CachedMailMessage::copyWith(std::optional<bool> isSeen_) const
{
    CachedMailMessage copy = *this;
    // Without an argument the copy is identical; only the seen state can be changed.
    if (isSeen_) {
        copy.isSeen = *isSeen_;
    }
    return copy;
}

CachedMailMessage CachedMailMessage::fromJson(const nlohmann::ordered_json &json)
{
    requireObject(json, "message");
    CachedMailMessage m;
    m.accountId = text(json, "account_id", QString());
    // A message without folder_path falls back to INBOX, matching the struct default.
    m.folderPath = text(json, "folder_path", QStringLiteral("INBOX"));
    m.uid = integer(json, "uid", 0);
    m.messageId = optionalText(json, "message_id");
    m.subject = text(json, "subject", QString());
    m.senderName = text(json, "sender_name", QString());
    m.senderEmail = text(json, "sender_email", QString());
    m.preview = text(json, "preview", QString());
    // An unreadable received_at gives no time rather than an error.
    m.receivedAt = optionalDateTime(json, "received_at");
    m.isSeen = flag(json, "is_seen");
    m.isFlagged = flag(json, "is_flagged");
    m.hasAttachments = flag(json, "has_attachments");
    m.bodyText = optionalText(json, "body_text");
    m.bodyHtml = optionalText(json, "body_html");
    m.updatedAt = dateTime(json, "updated_at", epoch());
    m.recipients = text(json, "recipients", QString());
    return m;
}

nlohmann::ordered_json CachedMailMessage::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["account_id"] = textValue(accountId);
    json["folder_path"] = textValue(folderPath);
    json["uid"] = uid;
    json["message_id"] = optionalTextValue(messageId);
    json["subject"] = textValue(subject);
    json["sender_name"] = textValue(senderName);
    json["sender_email"] = textValue(senderEmail);
    json["preview"] = textValue(preview);
    json["received_at"] = optionalDateTimeValue(receivedAt);
    json["is_seen"] = flagValue(isSeen);
    json["is_flagged"] = flagValue(isFlagged);
    json["has_attachments"] = flagValue(hasAttachments);
    json["body_text"] = optionalTextValue(bodyText);
    json["body_html"] = optionalTextValue(bodyHtml);
    json["updated_at"] = dateTimeValue(updatedAt);
    json["recipients"] = textValue(recipients);
    return json;
}
