/*
 * Turns the stored address-book text into MailContact values and back. decode parses the JSON with
 * JsonText and reads each object through decodeOne, which reads each member through textMember.
 * Each of them passes along an ok flag that any step may clear but none sets again, and decode
 * folds that flag into Decoded::complete. encode writes every field of each contact, with nulls
 * for an absent avatar or last time, in a fixed member order because ordered_json keeps insertion
 * order.
 */
#include "mailbox/contacts/contact_list_codec.h"

#include "foundation/storage/iso_date_time.h"
#include "foundation/storage/json_text.h"
#include "mail/protocol/message/email_address_parser.h"

namespace {

using Json = nlohmann::ordered_json;

// A member read as text: strings, numbers and booleans by their text form; false `ok` for arrays and
// objects, which have no text form a person wrote.
QString textMember(const Json &object, const char *key, bool &ok)
{
    const auto it = object.find(key);
    // A missing or null member reads as empty and leaves ok untouched.
    if (it == object.end() || it->is_null())
        return {};
    if (it->is_array() || it->is_object()) {
        ok = false;
        return {};
    }
    return JsonText::text(*it).value_or(QString());
}

MailContact decodeOne(const Json &object, bool &ok)
{
    MailContact c;
    c.email = textMember(object, "email", ok).trimmed().toLower();
    // A contact whose address cannot be read is still returned; only ok records the problem.
    if (!EmailAddressParser::_extractAddress(c.email))
        ok = false;
    c.displayName = textMember(object, "display_name", ok);
    c.company = textMember(object, "company", ok);
    c.phone = textMember(object, "phone", ok);
    c.website = textMember(object, "website", ok);
    c.notes = textMember(object, "notes", ok);
    const auto avatar = object.find("avatar_url");
    // A member that is present and not null sets avatarUrl, even to an empty text; otherwise
    // avatarUrl stays absent, which encode writes back as null.
    if (avatar != object.end() && !avatar->is_null())
        c.avatarUrl = textMember(object, "avatar_url", ok);
    const auto count = object.find("interaction_count");
    if (count != object.end() && !count->is_null()) {
        // Numbers and numeric strings both reach decimalInt through their text form; when it gives
        // no value, the count is 0 and ok is cleared.
        const auto value = JsonText::decimalInt(textMember(object, "interaction_count", ok));
        c.interactionCount = value.value_or(0);
        ok = ok && value.has_value();
    }
    const auto last = object.find("last_interaction_at");
    if (last != object.end() && !last->is_null()) {
        c.lastInteractionAt = IsoDateTime::parse(textMember(object, "last_interaction_at", ok));
        ok = ok && c.lastInteractionAt.has_value();
    }
    const auto favorite = object.find("is_favorite");
    if (favorite != object.end() && !favorite->is_null()) {
        // Unlike the text members, only a JSON boolean is accepted here; the string "true" clears
        // ok.
        if (favorite->is_boolean())
            c.isFavorite = favorite->get<bool>();
        else
            ok = false;
    }
    return c;
}

} // namespace

namespace ContactListCodec {

Decoded decode(const QString &text)
{
    Decoded result;
    if (text.trimmed().isEmpty())
        return result;
    const std::optional<Json> json = JsonText::parse(text);
    if (!json || !json->is_array()) {
        result.complete = false;
        return result;
    }
    for (const Json &element : *json) {
        // Non-object elements are skipped rather than ending the read, so the rest of the list
        // still loads.
        if (!element.is_object()) {
            result.complete = false;
            continue;
        }
        bool ok = true;
        result.contacts.append(decodeOne(element, ok));
        result.complete = result.complete && ok;
    }
    return result;
}

QString encode(const QList<MailContact> &contacts)
{
    using JsonText::toUtf8;
    Json array = Json::array();
    for (const MailContact &c : contacts) {
        Json object;
        object["email"] = toUtf8(c.normalizedEmail());
        object["display_name"] = toUtf8(c.displayName);
        object["company"] = toUtf8(c.company);
        object["phone"] = toUtf8(c.phone);
        object["website"] = toUtf8(c.website);
        object["notes"] = toUtf8(c.notes);
        object["avatar_url"] = c.avatarUrl ? Json(toUtf8(*c.avatarUrl)) : Json(nullptr);
        object["interaction_count"] = c.interactionCount;
        object["last_interaction_at"] =
            c.lastInteractionAt ? Json(toUtf8(IsoDateTime::format(*c.lastInteractionAt))) : Json(nullptr);
        object["is_favorite"] = c.isFavorite;
        array.push_back(std::move(object));
    }
    return JsonText::fromUtf8(array.dump());
}

} // namespace ContactListCodec
