#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

class QQmlEngine;

// Runs a script in the application's isolated world of a WebEngineView (page scripts stay off there) and
// hands back its result: the DOM is shared between the worlds, so what the page shows can be read.
class WebPageProbe {
public:
    explicit WebPageProbe(QQmlEngine &engine);
    ~WebPageProbe();

    bool isValid() const { return m_probe != nullptr; }
    QString error() const { return m_error; }
    // The script's result; an invalid QVariant when no answer came within timeoutMs.
    QVariant run(QObject *webView, const QString &script, int timeoutMs = 20000);

private:
    std::unique_ptr<QObject> m_probe;
    QString m_error;
};
