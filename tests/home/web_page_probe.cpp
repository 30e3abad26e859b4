/*
 * Runs a script inside a web view by way of a small QML object that is built from an inline
 * component and calls the view's runJavaScript in the application world. The constructor creates
 * that object in the given engine and keeps the component's error text when creation fails. run
 * then invokes the object's QML function and waits for its callback, which stores the script's
 * value in result.
 */
#include "web_page_probe.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

namespace {

const QByteArray kProbeQml = "import QtQuick\n"
                             "import QtWebEngine\n"
                             "QtObject {\n"
                             "    property var result\n"
                             "    property int answers: 0\n"
                             "    function run(view, script) {\n"
                             "        view.runJavaScript(script, WebEngineScript.ApplicationWorld,\n"
                             "                           function (value) { result = value; answers += 1 })\n"
                             "    }\n"
                             "}\n";

} // namespace

WebPageProbe::WebPageProbe(QQmlEngine &engine)
{
    QQmlComponent component(&engine);
    component.setData(kProbeQml, QUrl(QStringLiteral("qrc:/vontari-tests/WebPageProbe.qml")));
    m_probe.reset(component.create());
    if (!m_probe)
        m_error = component.errorString();
}

WebPageProbe::~WebPageProbe() = default;

QVariant WebPageProbe::run(QObject *webView, const QString &script, int timeoutMs)
{
    if (!m_probe || !webView)
        return {};
    // The answer counter is read before the call, so the wait ends only on a callback that came
    // after this run, and an answer to an earlier run is never taken for this one.
    const int before = m_probe->property("answers").toInt();
    QMetaObject::invokeMethod(m_probe.get(), "run", Q_ARG(QVariant, QVariant::fromValue(webView)),
                              Q_ARG(QVariant, script));
    if (!QTest::qWaitFor([&] { return m_probe->property("answers").toInt() > before; }, timeoutMs))
        return {};
    return m_probe->property("result");
}
