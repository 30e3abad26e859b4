#pragma once

#include <QString>

#include <optional>

// Finds the bare e-mail address in texts such as "Name <a@b.c>", "\"Name\" <a@b.c>" or "a@b.c".
class EmailAddressParser {
public:
    // The address in lower case, or absent when the text holds no valid address.
    static std::optional<QString> parseOne(const QString &text);
    // The address as written (not lower-cased), or absent.
    static std::optional<QString> _extractAddress(const QString &text);
};
