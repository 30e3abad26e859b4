#pragma once

#include <QString>

#include <optional>

// The server-side text search of the mail search: the cleaned text and whether it needs CHARSET UTF-8.
struct ImapTextSearch {
    QString text;
    bool utf8 = false;

    // The criteria as sent: "TEXT \"...\"", preceded by "CHARSET UTF-8 " when needed.
    QString criteria() const;
    bool operator==(const ImapTextSearch &) const = default;
};

// CR, LF, NUL, double quotes and backslashes become spaces, white space runs one space, trimmed, at most
// 200 UTF-16 units (never half a character); absent when nothing is left (then there is no search at all).
std::optional<ImapTextSearch> imapTextCriteria(const QString &text);
