/*
 * Converts a folder's sync state to and from its sync_states row map. Only lastUid and the two key
 * texts have fallbacks. Every other counter stays absent when missing or null and is written back
 * as null, so an unknown value is kept apart from a real 0.
 */
#include "mail/store/records/mail_sync_state.h"

#include "mail/store/records/mail_record_json.h"

using namespace MailRecordJson;

MailSyncState MailSyncState::fromJson(const nlohmann::ordered_json &json)
{
    requireObject(json, "sync state");
    MailSyncState s;
    s.accountId = text(json, "account_id", QString());
    s.folderPath = text(json, "folder_path", QStringLiteral("INBOX"));
    s.lastUid = integer(json, "last_uid", 0);
    s.uidValidity = optionalInteger(json, "uid_validity");
    s.uidNext = optionalInteger(json, "uid_next");
    s.highestModSequence = optionalInteger(json, "highest_mod_sequence");
    s.messageCount = optionalInteger(json, "message_count");
    // An unreadable timestamp reads as never synced instead of throwing.
    s.lastSyncedAt = optionalDateTime(json, "last_synced_at");
    return s;
}

nlohmann::ordered_json MailSyncState::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["account_id"] = textValue(accountId);
    json["folder_path"] = textValue(folderPath);
    json["last_uid"] = lastUid;
    json["uid_validity"] = optionalIntegerValue(uidValidity);
    json["uid_next"] = optionalIntegerValue(uidNext);
    json["highest_mod_sequence"] = optionalIntegerValue(highestModSequence);
    json["message_count"] = optionalIntegerValue(messageCount);
    json["last_synced_at"] = optionalDateTimeValue(lastSyncedAt);
    return json;
}
