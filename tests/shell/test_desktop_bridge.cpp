/*
 * Checks what the desktop bridge sends to a host channel. A recording channel stands in for the
 * host and logs each call, so each test can compare the exact list of calls that reached it. init
 * clears the bridge before every test, and cleanup detaches the channel, which lives on the test's
 * stack. The last test runs bringAppWindowToFront on a real QWindow without any channel.
 */
#include "foundation/desktop/desktop_bridge.h"
#include "foundation/desktop/desktop_channel.h"

#include "support/run_task.h"
#include <QCoroTask>
#include <QGuiApplication>
#include <QTest>
#include <QWindow>

namespace {
// Logs every call before deciding whether to fail, so a failed call still appears in calls.
class RecordingChannel : public DesktopChannel {
public:
    DesktopChannelReply call(const QString &method, const QVariant &argument) override
    {
        // Each entry reads "method:argument"; a call with no argument, as showWindow's, logs as
        // "showWindow:".
        calls << method + QLatin1Char(':') + argument.toString();
        // When failing is set the call throws instead of replying, standing for a host that went
        // away.
        if (failing)
            throw std::runtime_error("host gone");
        return DesktopChannelReply::success();
    }
    QStringList calls;
    bool failing = false;
};
} // namespace

class TestDesktopBridge : public QObject {
    Q_OBJECT
private slots:
    // Clears what the bridge remembers, so a language sent by one test cannot suppress the same
    // language in the next.
    void init() { DesktopBridge::reset(); }
    // The channel is a local of each test, so it is detached before it is destroyed.
    void cleanup() { DesktopBridge::attach(nullptr); }

    void sameLanguageIsSentOnce()
    {
        RecordingChannel channel;
        DesktopBridge::attach(&channel);
        for (int i = 0; i < 5; ++i)
            TestTask::run(DesktopBridge::setLanguage(QStringLiteral("sq")));
        // Five identical requests reach the host once.
        QCOMPARE(channel.calls, QStringList{QStringLiteral("setLanguage:sq")});
    }

    void switchingSendsEveryChange()
    {
        RecordingChannel channel;
        DesktopBridge::attach(&channel);
        // Only a repeat of the latest code is dropped: en, sq, en sends all three, because the
        // second en follows sq.
        for (const char *code : {"en", "sq", "en"})
            TestTask::run(DesktopBridge::setLanguage(QString::fromLatin1(code)));
        QCOMPARE(channel.calls, (QStringList{"setLanguage:en", "setLanguage:sq", "setLanguage:en"}));
    }

    void failuresAreSwallowedAndNotRepeated()
    {
        RecordingChannel channel;
        channel.failing = true;
        DesktopBridge::attach(&channel);
        TestTask::run(DesktopBridge::setLanguage(QStringLiteral("sq")));
        // The failed send is logged once and the repeat is not sent, so a failure still counts as
        // sent; the throw does not escape, and showWindow still goes out.
        TestTask::run(DesktopBridge::setLanguage(QStringLiteral("sq")));
        TestTask::run(DesktopBridge::showWindow());
        QCOMPARE(channel.calls, (QStringList{"setLanguage:sq", "showWindow:"}));
    }

    void withoutHostNothingFails()
    {
        // With no channel attached, every call must complete without throwing.
        DesktopBridge::attach(nullptr);
        TestTask::run(DesktopBridge::setLanguage(QStringLiteral("en")));
        TestTask::run(DesktopBridge::showWindow());
    }

    void bringToFrontShowsHiddenAndRestoresMinimised()
    {
        QWindow window;
        // A hidden window becomes visible; after showMinimized, the same call clears the minimised
        // state.
        TestTask::run(bringAppWindowToFront(&window));
        QVERIFY(window.isVisible());
        window.showMinimized();
        TestTask::run(bringAppWindowToFront(&window));
        QVERIFY(!(window.windowState() & Qt::WindowMinimized));
        TestTask::run(bringAppWindowToFront(nullptr)); // logs, does not throw
    }
};

QTEST_MAIN(TestDesktopBridge)
#include "test_desktop_bridge.moc"
