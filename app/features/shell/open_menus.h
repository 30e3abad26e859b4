#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QSet>

// Whether a menu is open: tooltips stay away meanwhile, so that none is drawn over a menu's items. Menus
// report themselves (AppMenu); a menu destroyed while open no longer counts. QML: OpenMenus.any.
class OpenMenus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool any READ any NOTIFY anyChanged)
public:
    using QObject::QObject;

    bool any() const { return !m_open.isEmpty(); }
    Q_INVOKABLE void setOpen(QObject *menu, bool open);

signals:
    void anyChanged();

private:
    void _remove(QObject *menu);

    QSet<QObject *> m_open;
};
