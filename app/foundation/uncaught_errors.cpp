#include "foundation/uncaught_errors.h"

#include "foundation/log.h"

namespace {

UncaughtErrors::Reporter &reporter()
{
    static UncaughtErrors::Reporter instance;
    return instance;
}

QCoro::Task<void> guarded(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        UncaughtErrors::handle(std::current_exception());
    }
}

} // namespace

QString UncaughtErrors::describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

void UncaughtErrors::setReporter(Reporter r)
{
    reporter() = std::move(r);
}

void UncaughtErrors::runDetached(QCoro::Task<void> task)
{
    guarded(std::move(task));
}

void UncaughtErrors::handle(std::exception_ptr error)
{
    const QString message = describe(error);
    logLine("vontari.app", QStringLiteral("uncaught error: ") + message);
    if (reporter())
        reporter()(message, true);
}

void UncaughtErrors::handleFrameworkError(const QString &message)
{
    logLine("vontari.app", message);
    if (reporter())
        reporter()(message, false);
}
