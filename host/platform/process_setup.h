#pragma once

#include <QStringList>

// Per-platform preparation of the process around the run: console, COM and taskbar identity on
// Windows; nothing on Linux, where a program started from a terminal already writes to it.
namespace ProcessSetup {

// Every argument after the program name, as UTF-8 text.
QStringList forwardedArguments(int argc, char **argv);

// The command line as the entry point received it, without the program name.
QString rawCommandLine(const QStringList &forwardedArguments);

void begin();
void end();

} // namespace ProcessSetup
