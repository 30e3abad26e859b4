#pragma once

#include <QString>
#include <QStringList>

// Platform-independent decisions of the host program: the start-hidden test on the raw command line,
// what closing the window, a tray activation and a show request do, and the process exit codes.
namespace HostRules {

inline constexpr int kExitOk = 0;          // normal shutdown, or handed over to the running instance
inline constexpr int kExitStartFailed = 1; // window, engine or application module could not be started

inline constexpr const char *kMinimizedFlag = "--minimized";

// The arguments after the program name, decoded from UTF-8; an element that is not valid UTF-8 becomes
// an empty string.
QStringList forwardedArguments(int argc, const char *const *argv);

// The arguments after the program name as one command line, the way Windows hands it to the entry
// point: separated by single spaces, an argument that is empty or holds white space in double quotes.
QString rawCommandLine(const QStringList &argumentsAfterProgram);

// True when the raw command line contains "--minimized" anywhere (also inside a longer argument).
// A command line shorter than the flag itself never matches.
bool startMinimized(const QString &rawCommandLine);

enum class CloseAction {
    Close,      // a real quit is in progress: let the window go
    HideToTray, // hide the window; the tray icon keeps the program reachable
    Minimize,   // no tray icon could be added: minimise so the user is never left without a way back
};
CloseAction closeAction(bool quitting, bool trayIconPresent);

// The "still running" balloon accompanies only the first hide of a run.
bool showBalloonOnHide(CloseAction action, bool balloonAlreadyShown);

enum class ShowAction {
    ShowMaximized, // never shown yet: first show is maximised
    Restore,       // shown before and currently minimised
    ShowNormal,    // shown before: keep the user's size and place
};
ShowAction showAction(bool shownOnce, bool minimized);

// Whether the first rendered frame should make the window visible.
bool showAfterFirstFrame(bool startMinimized);

enum class TrayEvent { Click, DoubleClick, MiddleClick, ContextMenu, Other };
enum class TrayAction { Show, Menu, Nothing };
TrayAction trayAction(TrayEvent event);

enum class MenuCommand { Open, Quit };
// The menu's command ids, as on the native tray menu.
inline constexpr int kMenuOpenId = 1001;
inline constexpr int kMenuQuitId = 1002;

} // namespace HostRules
