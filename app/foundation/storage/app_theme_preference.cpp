/*
 * Maps each AppThemePreference member to its lowercase stored name and back. Reading a name tests
 * every member in kMembers in turn and compares the texts exactly.
 */
#include "foundation/storage/app_theme_preference.h"

#include <array>

namespace {
// A member left out of this array can never be returned by appThemePreferenceFromName.
constexpr std::array kMembers{AppThemePreference::system, AppThemePreference::light, AppThemePreference::dark,
                              AppThemePreference::amoled};
}

QString appThemePreferenceName(AppThemePreference preference)
{
    switch (preference) {
    case AppThemePreference::system:
        return QStringLiteral("system");
    case AppThemePreference::light:
        return QStringLiteral("light");
    case AppThemePreference::dark:
        return QStringLiteral("dark");
    case AppThemePreference::amoled:
        return QStringLiteral("amoled");
    }
    // This is reached only for a value outside the four enumerators, such as one cast from an
    // integer.
    return QStringLiteral("system");
}

std::optional<AppThemePreference> appThemePreferenceFromName(const QString &text)
{
    for (const AppThemePreference member : kMembers) {
        if (appThemePreferenceName(member) == text) {
            return member;
        }
    }
    return std::nullopt;
}
