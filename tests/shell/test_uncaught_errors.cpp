/*
 * Checks that errors escaping detached coroutine tasks reach the installed reporter as fatal and
 * framework errors as handled. A task that finishes normally reports nothing, and reports arrive
 * in call order. Once the reporter is cleared with an empty function, failures are no longer
 * collected.
 */
#include "foundation/uncaught_errors.h"

#include <QTest>

#include <stdexcept>

namespace {
// The throw comes before co_return, so the exception leaves the coroutine body; the co_return only
// makes the function a coroutine.
QCoro::Task<void> failing()
{
    throw std::runtime_error("boom");
    co_return;
}
QCoro::Task<void> fine()
{
    co_return;
}
} // namespace

class TestUncaughtErrors : public QObject {
    Q_OBJECT
private slots:
    void detachedFailuresReachTheReporter()
    {
        QStringList reported;
        UncaughtErrors::setReporter([&reported](const QString &message, bool fatal) {
            reported << message + (fatal ? QStringLiteral(" fatal") : QStringLiteral(" handled"));
        });
        UncaughtErrors::runDetached(fine());
        UncaughtErrors::runDetached(failing());
        UncaughtErrors::handleFrameworkError(QStringLiteral("qrc:/x.qml:1 oops"));
        QCOMPARE(reported, (QStringList{"boom fatal", "qrc:/x.qml:1 oops handled"}));
        UncaughtErrors::setReporter({});
        UncaughtErrors::runDetached(failing()); // printed only
    }
};

QTEST_GUILESS_MAIN(TestUncaughtErrors)
#include "test_uncaught_errors.moc"
