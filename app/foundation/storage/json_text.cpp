/*
 * Converts text between QString and UTF-8 std::string and reads values out of parsed JSON records.
 * parse never throws. member and text turn any non-null value into text, so callers that use them
 * never fail on a type. strictBool and strictString throw std::invalid_argument instead, and the
 * preference readers catch it to fall back to their defaults. decimalInt is the lenient number
 * reader used on text that came out of JSON strings.
 */
#include "foundation/storage/json_text.h"

#include <stdexcept>

namespace JsonText {

QString fromUtf8(const std::string &text)
{
    // The explicit length means the whole string is converted, including any NUL bytes inside it,
    // rather than stopping at the first one.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::string toUtf8(const QString &text)
{
    return text.toStdString();
}

std::optional<nlohmann::ordered_json> parse(const QString &text)
{
    // Whitespace-only text is treated as absent before the parser runs, so a blank record is not
    // parsed at all.
    if (text.trimmed().isEmpty()) {
        return std::nullopt;
    }
    // The third argument turns off parser exceptions: invalid input comes back as a discarded
    // value, which is how this function keeps its no-throw promise.
    auto value = nlohmann::ordered_json::parse(toUtf8(text), nullptr, false);
    if (value.is_discarded()) {
        return std::nullopt;
    }
    return value;
}

std::optional<QString> text(const nlohmann::ordered_json &value)
{
    if (value.is_null()) {
        return std::nullopt;
    }
    if (value.is_string()) {
        return fromUtf8(value.get_ref<const std::string &>());
    }
    // Non-strings are dumped as JSON text: 42 gives "42", true gives "true", {"a":1} gives
    // "{\"a\":1}".
    return fromUtf8(value.dump());
}

std::optional<QString> member(const nlohmann::ordered_json &object, const char *key)
{
    if (!object.is_object()) {
        return std::nullopt;
    }
    const auto it = object.find(key);
    if (it == object.end()) {
        return std::nullopt;
    }
    return text(*it);
}

std::optional<bool> strictBool(const nlohmann::ordered_json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return std::nullopt;
    }
    if (!it->is_boolean()) {
        throw std::invalid_argument(std::string(key) + " is not a boolean");
    }
    return it->get<bool>();
}

std::optional<QString> strictString(const nlohmann::ordered_json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return std::nullopt;
    }
    if (!it->is_string()) {
        throw std::invalid_argument(std::string(key) + " is not a string");
    }
    return fromUtf8(it->get_ref<const std::string &>());
}

std::optional<int> decimalInt(const QString &text)
{
    bool ok = false;
    // toInt with base 10 rejects trailing junk and values outside the int range: " 7 " gives 7,
    // "12abc" and "0x10" give none.
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

} // namespace JsonText
