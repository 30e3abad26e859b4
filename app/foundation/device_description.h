#pragma once

#include <QString>

// "Windows Desktop · Windows 11 Pro (Build 22631)" and its equivalents on other platforms.
QString deviceDescription();

// Name and build from an operating-system version text: the first quoted text (else "Windows"), and the
// number after "Build "; builds above 21999 turn "Windows 10" into "Windows 11".
QString windowsVersionLabel(const QString &osVersionText);
