#pragma once

#include <QString>

#include <optional>

// Folder icons; the member names are stored (the cache keeps a folder's kind by name).
enum class IconKind { inbox, sent, drafts, trash, junk, archive, starred, folder };

QString iconKindName(IconKind kind);
std::optional<IconKind> iconKindFromName(const QString &name);
