#pragma once

#include <QObject>
#include <QQmlEngine>

// Whether message bodies may use the embedded web view: everywhere except in a headless test run, which
// the environment variable VONTARI_HEADLESS (any non-empty value) marks. QML: MailHtmlSupport.isSupported.
class MailHtmlSupport : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isSupported READ isSupportedHere CONSTANT)
public:
    using QObject::QObject;

    static bool isSupported();
    bool isSupportedHere() const { return isSupported(); }
};
