#pragma once

#include <QString>

#include <optional>

// How the reader colours a message body. Stored and handed to QML by name.
enum class MailReaderThemeMode { original, light, dark };

QString mailReaderThemeModeName(MailReaderThemeMode mode);
std::optional<MailReaderThemeMode> mailReaderThemeModeFromName(const QString &name);
