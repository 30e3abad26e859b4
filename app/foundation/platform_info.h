#pragma once

#include <QString>

// Build constants sent to the provider and shown to users.
// On Windows these are "windows" and "Windows Desktop"; other platforms answer their honest equivalents.
namespace PlatformInfo {
QString platform();   // "windows" | "linux" | "macos"
QString deviceName(); // "Windows Desktop" | "Linux Desktop" | "macOS Desktop"
} // namespace PlatformInfo
