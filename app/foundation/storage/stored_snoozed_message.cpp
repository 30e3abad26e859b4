/*
 * Reads and writes a snoozed message record. Reading never throws: a missing key or non-object
 * input gives an empty key.
 */
#include "foundation/storage/stored_snoozed_message.h"

#include "foundation/storage/iso_date_time.h"
#include "foundation/storage/json_text.h"

StoredSnoozedMessage StoredSnoozedMessage::fromJson(const nlohmann::ordered_json &json)
{
    StoredSnoozedMessage m;
    m.messageKey = JsonText::member(json, "message_key").value_or(QString());
    const auto until = JsonText::member(json, "until");
    // A missing or unparseable "until" becomes the local epoch.
    m.until = (until ? IsoDateTime::parse(*until) : std::nullopt).value_or(IsoDateTime::localEpoch());
    return m;
}

nlohmann::ordered_json StoredSnoozedMessage::toJson() const
{
    return {{"message_key", JsonText::toUtf8(messageKey)},
            {"until", JsonText::toUtf8(IsoDateTime::format(until))}};
}
