import QtQuick
import QtQuick.Controls
import Vontari

// A 7-pixel strip with a 1-pixel line in the middle between two panes; a horizontal drag reports its delta.
Item {
    id: handle
    property string tooltip: ""
    signal dragged(real delta)
    implicitWidth: 7

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 1
        height: parent.height
        color: Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, area.containsMouse || area.pressed ? 0.3 : 0.1)
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        preventStealing: true
        cursorShape: Qt.SplitHCursor
        property real lastX: 0
        onPressed: mouse => lastX = mapToItem(null, mouse.x, 0).x
        onPositionChanged: mouse => {
            if (!pressed)
                return
            const x = mapToItem(null, mouse.x, 0).x
            handle.dragged(x - lastX)
            lastX = x
        }
    }
    ToolTip.visible: area.containsMouse && !area.pressed && !OpenMenus.any
    ToolTip.text: tooltip
    ToolTip.delay: 600
}
