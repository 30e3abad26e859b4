/*
 * Converts folder icon kinds to and from the names the cache stores, by a linear search of one
 * fixed table that serves both directions.
 */
#include "mail/protocol/records/icon_kind.h"

#include <array>
#include <utility>

namespace {
// One entry for each of the eight IconKind members, so every kind round-trips through its name.
constexpr std::array<std::pair<IconKind, const char *>, 8> kNames{{
    {IconKind::inbox, "inbox"},
    {IconKind::sent, "sent"},
    {IconKind::drafts, "drafts"},
    {IconKind::trash, "trash"},
    {IconKind::junk, "junk"},
    {IconKind::archive, "archive"},
    {IconKind::starred, "starred"},
    {IconKind::folder, "folder"},
}};
} // namespace

QString iconKindName(IconKind kind)
{
    for (const auto &[k, name] : kNames) {
        if (k == kind)
            return QString::fromLatin1(name);
    }
    return QStringLiteral("folder");
}

std::optional<IconKind> iconKindFromName(const QString &name)
{
    // Matching is exact and case-sensitive; any other text, the empty string included, yields
    // nullopt rather than a default kind.
    for (const auto &[k, text] : kNames) {
        if (name == QLatin1String(text))
            return k;
    }
    return std::nullopt;
}
