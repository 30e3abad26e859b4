/*
 * Implements the per-field readers and writers the cached mail records share. Every reader first
 * goes through member, which treats a missing key and a JSON null alike. It then checks the JSON
 * type and throws MailRecordFormatError through wrongType, whose text quotes the key, e.g. "uid"
 * is not a number. The writers produce the forms the readers accept back: UTF-8 strings, 1/0
 * flags, local ISO date text and null for absent optionals.
 */
#include "mail/store/records/mail_record_json.h"

#include "foundation/storage/iso_date_time.h"
#include "foundation/storage/json_text.h"
#include "mail/store/records/mail_record_format_error.h"

#include <cmath>
#include <limits>
#include <string>

namespace MailRecordJson {
namespace {

const Json *member(const Json &json, const char *key)
{
    const auto it = json.find(key);
    if (it == json.end() || it->is_null()) {
        return nullptr;
    }
    // Returns a pointer into json, valid only while json is alive and unchanged.
    return &*it;
}

[[noreturn]] void wrongType(const char *key, const char *expected)
{
    throw MailRecordFormatError(std::string("\"") + key + "\" is not " + expected);
}

} // namespace

void requireObject(const Json &json, const char *record)
{
    if (!json.is_object()) {
        throw MailRecordFormatError(std::string(record) + " is not a JSON object");
    }
}

QString text(const Json &json, const char *key, const QString &fallback)
{
    return optionalText(json, key).value_or(fallback);
}

std::optional<QString> optionalText(const Json &json, const char *key)
{
    const Json *value = member(json, key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        wrongType(key, "a text");
    }
    return JsonText::fromUtf8(value->get_ref<const std::string &>());
}

qint64 integer(const Json &json, const char *key, qint64 fallback)
{
    return optionalInteger(json, key).value_or(fallback);
}

std::optional<qint64> optionalInteger(const Json &json, const char *key)
{
    const Json *value = member(json, key);
    if (!value) {
        return std::nullopt;
    }
    if (value->is_number_integer()) {
        return value->get<qint64>();
    }
    if (value->is_number_unsigned()) {
        const auto number = value->get<quint64>();
        if (number > quint64(std::numeric_limits<qint64>::max())) {
            wrongType(key, "an integer in range");
        }
        return qint64(number);
    }
    // Fractions are cut towards zero, so 3.9 gives 3 and -2.5 gives -2; non-finite values and
    // magnitudes of 9.2e18 or more throw before the cast to qint64.
    if (value->is_number_float()) {
        const double number = std::trunc(value->get<double>());
        if (!std::isfinite(number) || std::fabs(number) >= 9.2e18) {
            wrongType(key, "an integer in range");
        }
        return qint64(number);
    }
    wrongType(key, "a number");
}

bool flag(const Json &json, const char *key)
{
    const Json *value = member(json, key);
    if (!value) {
        return false;
    }
    if (value->is_boolean()) {
        return value->get<bool>();
    }
    // Every number is compared as a double with 1.0: 1 and 1.0 read true, while 0, 2 and 0.5 read
    // false.
    if (value->is_number()) {
        return value->get<double>() == 1.0;
    }
    wrongType(key, "a number or a boolean");
}

QDateTime dateTime(const Json &json, const char *key, const QDateTime &fallback)
{
    return optionalDateTime(json, key).value_or(fallback);
}

std::optional<QDateTime> optionalDateTime(const Json &json, const char *key)
{
    const auto value = optionalText(json, key);
    if (!value) {
        return std::nullopt;
    }
    // Text that IsoDateTime cannot read gives no value instead of throwing, so dateTime takes its
    // fallback.
    return IsoDateTime::parse(*value);
}

Json object(const Json &json, const char *key)
{
    const Json *value = member(json, key);
    if (!value) {
        // A missing payload becomes an empty object, matching the PendingMailOperation default.
        return Json::object();
    }
    if (!value->is_object()) {
        wrongType(key, "an object");
    }
    return *value;
}

QDateTime epoch()
{
    return QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
}

Json textValue(const QString &value)
{
    return JsonText::toUtf8(value);
}

Json optionalTextValue(const std::optional<QString> &value)
{
    return value ? Json(JsonText::toUtf8(*value)) : Json(nullptr);
}

Json optionalIntegerValue(const std::optional<qint64> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

Json flagValue(bool value)
{
    // Flags are written as the integers the table columns hold, which flag reads back.
    return value ? 1 : 0;
}

Json dateTimeValue(const QDateTime &value)
{
    return JsonText::toUtf8(IsoDateTime::formatLocal(value));
}

Json optionalDateTimeValue(const std::optional<QDateTime> &value)
{
    return value ? dateTimeValue(*value) : Json(nullptr);
}

} // namespace MailRecordJson
