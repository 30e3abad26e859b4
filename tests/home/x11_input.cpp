#include "x11_input.h"

#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QWindow>

#include <cstdlib>

namespace X11Input {

bool run(const QStringList &arguments)
{
    QProcess xdotool;
    xdotool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    xdotool.start(QStringLiteral("xdotool"), arguments);
    if (!xdotool.waitForFinished(15000)) {
        qWarning().noquote() << "xdotool" << arguments.join(QLatin1Char(' ')) << "did not finish";
        xdotool.kill();
        return false;
    }
    return xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

bool activate(QWindow &window, int timeoutMs)
{
    const QString id = QString::number(window.winId());
    // The window manager may still be starting: ask again until the window has the focus.
    return QTest::qWaitFor(
        [&] {
            if (QGuiApplication::focusWindow() == &window)
                return true;
            run({QStringLiteral("windowactivate"), id});
            QTest::qWait(100);
            return QGuiApplication::focusWindow() == &window;
        },
        timeoutMs);
}

bool key(const QString &keys)
{
    return run({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
}

namespace {

// "mousemove" to a point of the item, relative to its window as the X server has placed it (the window
// manager may still be moving it while Qt reports its old place).
QStringList moveTo(const QQuickItem *item, QPointF at)
{
    const QPoint point = item->mapToScene(at).toPoint();
    return {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(item->window()->winId()),
            QStringLiteral("--sync"),    QString::number(point.x()), QString::number(point.y())};
}

} // namespace

bool click(const QQuickItem *item, QPointF at)
{
    if (!item || !item->window())
        return false;
    return run(moveTo(item, at) + QStringList{QStringLiteral("click"), QStringLiteral("1")});
}

bool click(const QQuickItem *item)
{
    return item && click(item, QPointF(item->width() / 2, item->height() / 2));
}

bool wheel(const QQuickItem *item, int steps)
{
    if (!item || !item->window())
        return false;
    return run(moveTo(item, QPointF(item->width() / 2, item->height() / 2)) +
               QStringList{QStringLiteral("click"), QStringLiteral("--repeat"),
                           QString::number(std::abs(steps)), QStringLiteral("--delay"), QStringLiteral("30"),
                           steps > 0 ? QStringLiteral("5") : QStringLiteral("4")});
}

} // namespace X11Input
