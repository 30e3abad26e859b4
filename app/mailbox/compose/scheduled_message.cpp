/*
 * Converts a scheduled message to and from its stored JSON form and answers the send engine's
 * questions about it. fromJson reads every member leniently and falls back to empty or zero
 * values. toJson always writes the nine message members and adds delivery-state members only when
 * they carry something. isDueAt reads that delivery state and rescheduledTo clears it.
 */
#include "mailbox/compose/scheduled_message.h"

#include "foundation/storage/iso_date_time.h"
#include "foundation/storage/json_text.h"

namespace {

// Empty when the member is absent or its text is not a time IsoDateTime can parse; unlike sendAt,
// no unreadable text is kept.
std::optional<QDateTime> timeMember(const nlohmann::ordered_json &json, const char *key)
{
    const std::optional<QString> text = JsonText::member(json, key);
    return text ? IsoDateTime::parse(*text) : std::nullopt;
}

} // namespace

ScheduledMessage ScheduledMessage::fromJson(const nlohmann::ordered_json &json)
{
    ScheduledMessage m;
    m.id = JsonText::member(json, "id").value_or(QString());
    m.accountEmail = JsonText::member(json, "accountEmail").value_or(QString());
    m.to = JsonText::member(json, "to").value_or(QString());
    m.cc = JsonText::member(json, "cc").value_or(QString());
    m.bcc = JsonText::member(json, "bcc").value_or(QString());
    m.subject = JsonText::member(json, "subject").value_or(QString());
    m.body = JsonText::member(json, "body").value_or(QString());
    m.html = JsonText::member(json, "html").value_or(QString());
    // The raw text is read first so that a time that cannot be parsed can still be kept and
    // written back unchanged by toJson.
    const QString sendAt = JsonText::member(json, "sendAt").value_or(QString());
    m.sendAt = IsoDateTime::parse(sendAt);
    if (!m.sendAt)
        m.unreadableSendAt = sendAt;
    m.sendingSince = timeMember(json, "sendingSince");
    m.interrupted = JsonText::member(json, "interrupted") == QStringLiteral("true");
    // An absent member or text decimalInt cannot read gives 0, and a negative count such as "-3"
    // is clamped to 0 below.
    m.failures = JsonText::decimalInt(JsonText::member(json, "failures").value_or(QString())).value_or(0);
    if (m.failures < 0)
        m.failures = 0;
    m.retryAt = timeMember(json, "retryAt");
    m.failure = JsonText::member(json, "failure").value_or(QString());
    m.failureDetail = JsonText::member(json, "failureDetail").value_or(QString());
    return m;
}

nlohmann::ordered_json ScheduledMessage::toJson() const
{
    using JsonText::toUtf8;
    nlohmann::ordered_json json = {
        {"id", toUtf8(id)},
        {"accountEmail", toUtf8(accountEmail)},
        {"to", toUtf8(to)},
        {"cc", toUtf8(cc)},
        {"bcc", toUtf8(bcc)},
        {"subject", toUtf8(subject)},
        {"body", toUtf8(body)},
        {"html", toUtf8(html)},
        {"sendAt", toUtf8(sendAt ? IsoDateTime::formatLocal(*sendAt) : unreadableSendAt)}};
    // Delivery state is written only when present, so a freshly scheduled message carries just the
    // nine message members.
    if (sendingSince)
        json["sendingSince"] = toUtf8(IsoDateTime::formatLocal(*sendingSince));
    if (interrupted)
        json["interrupted"] = true;
    if (failures > 0)
        json["failures"] = failures;
    if (retryAt)
        json["retryAt"] = toUtf8(IsoDateTime::formatLocal(*retryAt));
    if (!failure.isEmpty())
        json["failure"] = toUtf8(failure);
    if (!failureDetail.isEmpty())
        json["failureDetail"] = toUtf8(failureDetail);
    return json;
}

bool ScheduledMessage::isDueAt(const QDateTime &now) const
{
    // An unreadable time, a hold or a claim by a pass makes it not due, whatever `now` is.
    if (!sendAt || interrupted || sendingSince)
        return false;
    if (*sendAt > now)
        return false;
    // After a failure the retry time gates it too: sendAt 10:00, retryAt 10:04 and now 10:02 give
    // false.
    return !retryAt || *retryAt <= now;
}

ScheduledMessage ScheduledMessage::rescheduledTo(const QDateTime &time) const
{
    // The copy keeps the id and the message text; only the delivery state is reset, including any
    // unreadable time text, since sendAt is now readable.
    ScheduledMessage m = *this;
    m.sendAt = time;
    m.unreadableSendAt.clear();
    m.sendingSince.reset();
    m.interrupted = false;
    m.failures = 0;
    m.retryAt.reset();
    m.failure.clear();
    m.failureDetail.clear();
    return m;
}
