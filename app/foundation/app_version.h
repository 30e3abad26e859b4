#pragma once

#include <QString>

// The running version: the whole text is compared with server versions and sent to the provider;
// users see the part before "+".
inline constexpr const char *kRunningAppVersion = "1.0.0+157";

QString runningAppVersion();
QString displayAppVersion(); // "1.0.0"

// Running version against `other`: negative when the running version is older, 0 when equal, positive when
// newer. Build numbers (after "+") are compared only when `other` carries one.
int compareAppVersions(const QString &other);
int compareAppVersions(const QString &running, const QString &other);
