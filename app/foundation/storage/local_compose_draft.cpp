/*
 * Reads and writes a device-local compose draft as a JSON object whose members are all text.
 * Reading never throws: member supplies the text form of each value, and a missing, null or
 * non-object input gives empty strings. The timestamp goes through IsoDateTime in both directions.
 * isEmpty decides whether a draft has any content worth keeping.
 */
#include "foundation/storage/local_compose_draft.h"

#include "foundation/storage/iso_date_time.h"
#include "foundation/storage/json_text.h"

LocalComposeDraft LocalComposeDraft::fromJson(const nlohmann::ordered_json &json)
{
    LocalComposeDraft d;
    d.accountEmail = JsonText::member(json, "account_email").value_or(QString());
    d.to = JsonText::member(json, "to").value_or(QString());
    d.cc = JsonText::member(json, "cc").value_or(QString());
    d.bcc = JsonText::member(json, "bcc").value_or(QString());
    d.subject = JsonText::member(json, "subject").value_or(QString());
    d.body = JsonText::member(json, "body").value_or(QString());
    const auto updated = JsonText::member(json, "updated_at");
    // A missing "updated_at" and an unparseable one both end at the local epoch, so re-saving a
    // record with a bad date writes the epoch back.
    d.updatedAt = (updated ? IsoDateTime::parse(*updated) : std::nullopt).value_or(IsoDateTime::localEpoch());
    return d;
}

nlohmann::ordered_json LocalComposeDraft::toJson() const
{
    using JsonText::toUtf8;
    return {{"account_email", toUtf8(accountEmail)},
            {"to", toUtf8(to)},
            {"cc", toUtf8(cc)},
            {"bcc", toUtf8(bcc)},
            {"subject", toUtf8(subject)},
            {"body", toUtf8(body)},
            {"updated_at", toUtf8(IsoDateTime::format(updatedAt))}};
}

bool LocalComposeDraft::isEmpty() const
{
    // accountEmail is left out, so a draft that only names an account still counts as empty.
    return to.trimmed().isEmpty() && cc.trimmed().isEmpty() && bcc.trimmed().isEmpty() &&
           subject.trimmed().isEmpty() && body.trimmed().isEmpty();
}
