/*
 * Builds the module's path under the program folder and starts the module: check the file, load
 * it, resolve the entry symbol and call it once with the context. Each failing step returns false
 * and writes its reason through the optional failure pointer.
 */
#include "module_loader.h"

#include <QFileInfo>
#include <QLibrary>

QString ModuleLoader::modulePath(const QString &programDir)
{
    return programDir + QStringLiteral("/data/app.so");
}

bool ModuleLoader::start(const QString &path, const AppEntryContext &context, QString *failure)
{
    // failure may be null; the lambda returns false so each check can return its result directly.
    const auto fail = [failure](const QString &reason) {
        if (failure)
            *failure = reason;
        return false;
    };
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("application module not found: %1").arg(path));

    // Never unloaded: the module's code backs the window's contents until the process ends.
    QLibrary library(path);
    if (!library.load())
        return fail(QStringLiteral("application module could not be loaded: %1").arg(library.errorString()));
    const auto entry = reinterpret_cast<AppEntryFunction>(library.resolve(kAppEntrySymbol));
    if (!entry)
        return fail(
            QStringLiteral("application module has no entry point %1").arg(QLatin1String(kAppEntrySymbol)));
    // A non-zero result counts as not started and goes into the reason; for example, 3 yields
    // "application module did not start (3)".
    const int result = entry(&context);
    if (result != 0)
        return fail(QStringLiteral("application module did not start (%1)").arg(result));
    return true;
}
