#pragma once

#include <QString>

// The words of the lock screen and the security settings, in the current language.
namespace LockTexts {

QString enterPinFormat(); // the lock screen's refusal of a malformed PIN
QString pinFormat();      // the PIN dialog's refusal of a malformed PIN
QString pinsDiffer();
QString incorrectPin();
// A wait after too many wrong PINs, counted down in whole seconds (shown as minutes past a minute).
QString waitBeforeTrying(int seconds);
QString saveFailed();
QString checkFailed();

} // namespace LockTexts
