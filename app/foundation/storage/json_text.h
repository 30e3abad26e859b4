#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// Small helpers for the JSON records kept as text in the secure store.
namespace JsonText {

QString fromUtf8(const std::string &text);
std::string toUtf8(const QString &text);

// Parses text as JSON; none for blank or invalid text. Never throws.
std::optional<nlohmann::ordered_json> parse(const QString &text);

// The text form of a value: strings as they are, numbers and booleans as their literal text;
// none for null. Arrays and objects give their JSON encoding.
std::optional<QString> text(const nlohmann::ordered_json &value);

// The text form of object[key]; none when the key is missing or null (or object is not an object).
std::optional<QString> member(const nlohmann::ordered_json &object, const char *key);

// object[key] as a strictly typed value: none when missing or null, std::invalid_argument when the
// member has another type.
std::optional<bool> strictBool(const nlohmann::ordered_json &object, const char *key);
std::optional<QString> strictString(const nlohmann::ordered_json &object, const char *key);

// A decimal integer (optional sign, surrounding blanks allowed); none for anything else.
std::optional<int> decimalInt(const QString &text);

} // namespace JsonText
