// A stand-in for the application module, loaded by the real host in the process tests. It records what
// the host hands over into the file named by VONTARI_FAKE_MODULE_LOG: first the forwarded arguments
// (one JSON array, UTF-8), then one line per change of the window's visibility or state.
#include "app_entry.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace {
void appendLine(const QByteArray &line)
{
    const QString path = qEnvironmentVariable("VONTARI_FAKE_MODULE_LOG");
    if (path.isEmpty())
        return;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line + '\n');
}

QByteArray stateLine(QQuickWindow *window)
{
    QByteArray state = "normal";
    if (window->windowStates().testFlag(Qt::WindowMinimized))
        state = "minimized";
    else if (window->windowStates().testFlag(Qt::WindowMaximized))
        state = "maximized";
    return "window visible=" + QByteArray(window->isVisible() ? "1" : "0") + " state=" + state;
}
} // namespace

#ifndef FAKE_MODULE_WITHOUT_ENTRY
extern "C" Q_DECL_EXPORT int vontari_app_main(const AppEntryContext *context)
{
    if (!context || !context->window || !context->engine)
        return 2;
    QQuickWindow *window = context->window;

    auto *component = new QQmlComponent(context->engine, window);
    component->setData("import QtQuick\nRectangle { color: \"white\"; width: 100; height: 100 }", QUrl());
    if (auto *item = qobject_cast<QQuickItem *>(component->create())) {
        item->setParent(window);
        item->setParentItem(window->contentItem());
    }

    QObject::connect(window, &QWindow::visibleChanged, window, [window] { appendLine(stateLine(window)); });
    QObject::connect(window, &QWindow::windowStateChanged, window,
                     [window] { appendLine(stateLine(window)); });

    appendLine(QJsonDocument(QJsonArray::fromStringList(context->arguments)).toJson(QJsonDocument::Compact));
    return qEnvironmentVariableIntValue("VONTARI_FAKE_MODULE_RESULT");
}
#else
extern "C" Q_DECL_EXPORT int vontari_some_other_symbol()
{
    return 0;
}
#endif
