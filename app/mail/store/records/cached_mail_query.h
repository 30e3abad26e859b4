#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// What the search asks of the whole offline cache: the messages that may match, for the search's own
// rules to decide. Every set part narrows the rows: words and text fields through the full-text index
// (a word matches a token that starts with it, ignoring case and diacritics), the others on the columns.
struct CachedMailQuery {
    QStringList words;      // anywhere in subject, names, addresses, preview or bodies
    QString from;           // sender name or address
    QStringList recipients; // each in To or Cc
    QString subject;
    QString body;             // preview or bodies
    QString accountContains;  // ASCII only; other text is left to the caller
    QString folderContains;   // ASCII only
    std::optional<bool> seen; // only seen (true) or only unseen (false) messages
    bool flaggedOnly = false;
    bool withAttachments = false;
    std::optional<QDateTime> notBefore; // received at or after
    std::optional<QDateTime> before;    // received before
    int limit = 500;

    bool operator==(const CachedMailQuery &) const = default;
};
