#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// One entry of the address book: learned from sent mail (count, last time) or written by hand.
struct MailContact {
    QString email; // stored trimmed and lower-cased
    QString displayName;
    QString company;
    QString phone;
    QString website;
    QString notes;
    std::optional<QString> avatarUrl;
    int interactionCount = 0;
    std::optional<QDateTime> lastInteractionAt;
    bool isFavorite = false;

    // email trimmed and lower-cased.
    QString normalizedEmail() const;
    // "Name <address>" when the trimmed display name is not empty, else the address.
    QString label() const;
    // Up to two upper-case initials of the name (or of the address before its at sign); may be empty.
    QString initials() const;

    MailContact copyWith(std::optional<QString> email = std::nullopt,
                         std::optional<QString> displayName = std::nullopt,
                         std::optional<int> interactionCount = std::nullopt,
                         std::optional<std::optional<QDateTime>> lastInteractionAt = std::nullopt,
                         std::optional<bool> isFavorite = std::nullopt) const;

    bool operator==(const MailContact &) const = default;
};
