/*
 * Converts a queued operation to and from its pending_actions row map with the MailRecordJson
 * helpers; the kind travels as its name through PendingMailOperationTypes.
 */
#include "mail/store/records/pending_mail_operation.h"

#include "mail/store/records/mail_record_json.h"

using namespace MailRecordJson;

PendingMailOperation PendingMailOperation::fromJson(const nlohmann::ordered_json &json)
{
    requireObject(json, "pending operation");
    PendingMailOperation o;
    o.id = text(json, "id", QString());
    // A missing or unknown type name turns into markSeen rather than an error.
    o.type = PendingMailOperationTypes::fromName(text(json, "type", QString()));
    o.accountId = text(json, "account_id", QString());
    o.folderPath = text(json, "folder_path", QStringLiteral("INBOX"));
    o.uid = optionalInteger(json, "uid");
    o.createdAt = dateTime(json, "created_at", epoch());
    o.attempts = integer(json, "attempts", 0);
    // The payload must be a JSON object when present; toJson writes it back unchanged as the
    // "payload" member.
    o.payload = object(json, "payload");
    return o;
}

nlohmann::ordered_json PendingMailOperation::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["id"] = textValue(id);
    json["type"] = textValue(PendingMailOperationTypes::name(type));
    json["account_id"] = textValue(accountId);
    json["folder_path"] = textValue(folderPath);
    json["uid"] = optionalIntegerValue(uid);
    json["created_at"] = dateTimeValue(createdAt);
    json["attempts"] = attempts;
    json["payload"] = payload;
    return json;
}
