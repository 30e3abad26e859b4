/*
 * Converts a cached folder to and from the JSON map of its folders row through the MailRecordJson
 * helpers. A missing or null member takes the same default as the struct, and a wrong type throws
 * MailRecordFormatError.
 */
#include "mail/store/records/cached_mail_folder.h"

#include "mail/store/records/mail_record_json.h"

using namespace MailRecordJson;

CachedMailFolder CachedMailFolder::fromJson(const nlohmann::ordered_json &json)
{
    requireObject(json, "folder");
    CachedMailFolder f;
    f.accountId = text(json, "account_id", QString());
    f.path = text(json, "path", QString());
    f.displayName = text(json, "display_name", QString());
    f.specialUse = optionalText(json, "special_use");
    f.unreadCount = integer(json, "unread_count", 0);
    f.messageCount = integer(json, "message_count", 0);
    // The epoch fallback equals the member's default, so a row without updated_at decodes like a
    // new record.
    f.updatedAt = dateTime(json, "updated_at", epoch());
    return f;
}

nlohmann::ordered_json CachedMailFolder::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["account_id"] = textValue(accountId);
    json["path"] = textValue(path);
    json["display_name"] = textValue(displayName);
    json["special_use"] = optionalTextValue(specialUse);
    json["unread_count"] = unreadCount;
    json["message_count"] = messageCount;
    json["updated_at"] = dateTimeValue(updatedAt);
    return json;
}
