/*
 * Converts a saved template to and from a JSON object with four text members; reading tolerates
 * absent members, and writing always emits all four.
 */
#include "mailbox/compose/compose_template.h"

#include "foundation/storage/json_text.h"

ComposeTemplate ComposeTemplate::fromJson(const nlohmann::ordered_json &json)
{
    ComposeTemplate t;
    // An absent member becomes an empty string, so one incomplete stored object still yields a
    // template instead of failing.
    t.id = JsonText::member(json, "id").value_or(QString());
    t.name = JsonText::member(json, "name").value_or(QString());
    t.subject = JsonText::member(json, "subject").value_or(QString());
    t.body = JsonText::member(json, "body").value_or(QString());
    return t;
}

nlohmann::ordered_json ComposeTemplate::toJson() const
{
    using JsonText::toUtf8;
    return {{"id", toUtf8(id)}, {"name", toUtf8(name)}, {"subject", toUtf8(subject)}, {"body", toUtf8(body)}};
}
