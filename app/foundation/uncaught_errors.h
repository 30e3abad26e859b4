#pragma once

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>

// The top-level handler of errors that escape asynchronous work nobody awaits: such work is started with
// runDetached, and whatever it throws is printed and handed to the installed reporter (telemetry), as not
// handled.
namespace UncaughtErrors {

using Reporter = std::function<void(const QString &message, bool fatal)>;

// An error's technical one-line description in English: the exception's own text.
QString describe(std::exception_ptr error);

// Replaces the reporter (none by default); the printing always happens.
void setReporter(Reporter reporter);

// Starts `task` without waiting for it; an exception it ends with goes to the top-level handler.
void runDetached(QCoro::Task<void> task);

// The handler itself: prints "[vontari.app] uncaught error: ..." and reports it as fatal.
void handle(std::exception_ptr error);

// Errors the UI framework reports (QML warnings): printed in the framework's form and reported as not fatal.
void handleFrameworkError(const QString &message);

} // namespace UncaughtErrors
