#pragma once

// The one entry point the host calls after loading the application module (data/app.so).
// The host owns the process, the window and the desktop channel; the module builds its
// screens into the window and never calls back into the host except through the channel.

#include <QStringList>

class QQmlEngine;
class QQuickWindow;
class DesktopChannel;

struct AppEntryContext {
    QStringList arguments;   // command-line arguments after the program name
    QQmlEngine *engine;      // owned by the host
    QQuickWindow *window;    // owned by the host; hidden until the host shows it
    DesktopChannel *channel; // owned by the host; may be null in harnesses
};

// Returns 0 when the module started; anything else makes the host exit with 1.
using AppEntryFunction = int (*)(const AppEntryContext *context);

inline constexpr const char *kAppEntrySymbol = "vontari_app_main";
