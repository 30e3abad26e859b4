#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QQuickTextDocument>

// Layout of text items that Qt Quick's TextEdit cannot express itself. QML: TextLayout.setLineHeight(...).
class TextLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // Every line of the document takes `factor` times its natural height (1.6 for 160 %). When every block
    // has that height already, the document is left alone (a format change is reported as a text change).
    Q_INVOKABLE static void setLineHeight(QQuickTextDocument *document, qreal factor);
};
