/*
 * Tracks the open menus and emits anyChanged only when that set becomes empty or non-empty.
 */
#include "open_menus.h"

void OpenMenus::setOpen(QObject *menu, bool open)
{
    // Null menus and repeated reports of the same state are ignored, so each menu keeps at most
    // one destroyed connection.
    if (!menu || open == m_open.contains(menu))
        return;
    if (!open) {
        disconnect(menu, &QObject::destroyed, this, nullptr);
        _remove(menu);
        return;
    }
    const bool was = any();
    m_open.insert(menu);
    connect(menu, &QObject::destroyed, this, [this, menu] { _remove(menu); });
    if (!was)
        emit anyChanged();
}

void OpenMenus::_remove(QObject *menu)
{
    if (m_open.remove(menu) && m_open.isEmpty())
        emit anyChanged();
}
