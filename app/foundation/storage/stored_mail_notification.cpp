/*
 * Reads and writes one notification-centre entry. Unlike the preference readers, fromJson lets
 * type errors escape as std::invalid_argument, so each caller decides what to do with a bad entry.
 * Missing or null members still read as empty text or false. Only the date is read leniently.
 */
#include "foundation/storage/stored_mail_notification.h"

#include "foundation/storage/iso_date_time.h"
#include "foundation/storage/json_text.h"

#include <stdexcept>

StoredMailNotification StoredMailNotification::fromJson(const nlohmann::ordered_json &json)
{
    if (!json.is_object()) {
        // A non-object is rejected outright rather than yielding an empty entry.
        throw std::invalid_argument("notification is not an object");
    }
    StoredMailNotification n;
    n.id = JsonText::strictString(json, "id").value_or(QString());
    n.accountEmail = JsonText::strictString(json, "account_email").value_or(QString());
    n.sender = JsonText::strictString(json, "sender").value_or(QString());
    n.subject = JsonText::strictString(json, "subject").value_or(QString());
    n.preview = JsonText::strictString(json, "preview").value_or(QString());
    // The date is read with member, not strictString, so a number or other non-string here does
    // not throw. Its text form goes to IsoDateTime::parse, and anything unparsed gives the epoch.
    const auto received = JsonText::member(json, "received_at");
    n.receivedAt =
        (received ? IsoDateTime::parse(*received) : std::nullopt).value_or(IsoDateTime::localEpoch());
    n.messageKey = JsonText::strictString(json, "message_key").value_or(QString());
    // A missing or null "is_read" reads as unread.
    n.isRead = JsonText::strictBool(json, "is_read").value_or(false);
    return n;
}

nlohmann::ordered_json StoredMailNotification::toJson() const
{
    using JsonText::toUtf8;
    return {{"id", toUtf8(id)},
            {"account_email", toUtf8(accountEmail)},
            {"sender", toUtf8(sender)},
            {"subject", toUtf8(subject)},
            {"preview", toUtf8(preview)},
            {"received_at", toUtf8(IsoDateTime::format(receivedAt))},
            {"message_key", toUtf8(messageKey)},
            {"is_read", isRead}};
}
