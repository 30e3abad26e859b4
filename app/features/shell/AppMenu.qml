import QtQuick.Controls
import Vontari

// A menu that reports while it is open (OpenMenus), so that no tooltip is drawn over its items.
Menu {
    id: menu
    onVisibleChanged: OpenMenus.setOpen(menu, visible)
}
