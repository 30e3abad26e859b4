#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// Field readers and writers shared by the cached mail records. A missing or null member gives the
// default; a member of the wrong JSON type throws MailRecordFormatError naming the key.
namespace MailRecordJson {

using Json = nlohmann::ordered_json;

// Throws MailRecordFormatError when json is not an object.
void requireObject(const Json &json, const char *record);

QString text(const Json &json, const char *key, const QString &fallback);
std::optional<QString> optionalText(const Json &json, const char *key);
// Any JSON number, truncated towards zero.
qint64 integer(const Json &json, const char *key, qint64 fallback);
std::optional<qint64> optionalInteger(const Json &json, const char *key);
// True only for the number 1 (the column form) or the JSON literal true.
bool flag(const Json &json, const char *key);
// Lenient ISO-8601; text that is not a date gives the fallback.
QDateTime dateTime(const Json &json, const char *key, const QDateTime &fallback);
std::optional<QDateTime> optionalDateTime(const Json &json, const char *key);
Json object(const Json &json, const char *key);

// 1970-01-01T00:00:00 UTC.
QDateTime epoch();

Json textValue(const QString &value);
Json optionalTextValue(const std::optional<QString> &value);
Json optionalIntegerValue(const std::optional<qint64> &value);
Json flagValue(bool value);
// ISO-8601 text of the local time.
Json dateTimeValue(const QDateTime &value);
Json optionalDateTimeValue(const std::optional<QDateTime> &value);

} // namespace MailRecordJson
