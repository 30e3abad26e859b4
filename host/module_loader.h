#pragma once

#include "app_entry.h"

#include <QString>

// Loads the application module from the program's data folder, resolves its one entry point and calls
// it once. The library stays loaded for the life of the process; the host never calls it again.
class ModuleLoader {
public:
    static QString modulePath(const QString &programDir);

    // False (with the reason in failure) when the file cannot be loaded, has no entry point, or the
    // entry point reports that the module did not start.
    static bool start(const QString &path, const AppEntryContext &context, QString *failure);
};
