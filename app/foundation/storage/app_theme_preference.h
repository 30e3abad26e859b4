#pragma once

#include <QString>

#include <optional>

// The user's colour theme choice, stored by member name.
enum class AppThemePreference { system, light, dark, amoled };

QString appThemePreferenceName(AppThemePreference preference);
// The member whose name equals text exactly; none otherwise.
std::optional<AppThemePreference> appThemePreferenceFromName(const QString &text);
