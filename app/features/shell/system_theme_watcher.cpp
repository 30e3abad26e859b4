/*
 * Filters application events and, on each palette change, passes the app whether the palette's
 * window colour is dark; setSystemDark then recomputes the root theme.
 */
#include "features/shell/system_theme_watcher.h"

#include "features/shell/vontari_mail_app.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

SystemThemeWatcher::SystemThemeWatcher(VontariMailApp &app, QObject *parent) : QObject(parent), m_app(app)
{
    qGuiApp->installEventFilter(this);
}

bool SystemThemeWatcher::systemPrefersDark()
{
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    // Lightness runs from 0 to 255, so anything below the midpoint counts as dark.
    return window.lightness() < 128;
}

bool SystemThemeWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qGuiApp && event->type() == QEvent::ApplicationPaletteChange)
        m_app.setSystemDark(systemPrefersDark());
    // The event always continues to its normal handling.
    return QObject::eventFilter(watched, event);
}
