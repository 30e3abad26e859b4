import QtQuick
import Vontari

// The unread marker at a row's start: a filled circle on an unread message, an outline on hover on a read
// one. A tap toggles the read state; on an unread message the circle follows a horizontal drag (±40) and a
// drag beyond 14 toggles too. It takes the pointer before the row does.
Item {
    id: dot
    property bool unread: false
    property bool active: true
    property MailHomeViewModel vm
    property int rowIndex: -1
    readonly property bool pressed: area.pressed
    implicitWidth: 30
    implicitHeight: 52

    property real startX: 0
    property real startY: 0
    property real largest: 0
    property real shift: 0

    Rectangle {
        id: circle
        objectName: "unreadDotCircle"
        width: dot.unread ? 11 : 10
        height: width
        radius: width / 2
        anchors.verticalCenter: parent.verticalCenter
        x: (dot.width - width) / 2 + dot.shift
        color: dot.unread ? Theme.primary : "transparent"
        border.width: !dot.unread && area.containsMouse && dot.active ? 1.6 : 0
        border.color: Theme.primary
        Behavior on x { enabled: !area.pressed; NumberAnimation { duration: 160 } }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        enabled: dot.active
        hoverEnabled: true
        preventStealing: true
        cursorShape: Qt.PointingHandCursor
        onPressed: mouse => {
            dot.startX = mouse.x
            dot.startY = mouse.y
            dot.largest = 0
            dot.shift = 0
        }
        onPositionChanged: mouse => {
            if (!pressed)
                return
            const dx = mouse.x - dot.startX
            const dy = mouse.y - dot.startY
            dot.largest = Math.max(dot.largest, Math.sqrt(dx * dx + dy * dy))
            dot.shift = dot.vm ? dot.vm.unreadDotShift(dx, dot.unread) : 0
        }
        onReleased: {
            if (dot.vm)
                dot.vm.unreadDotReleased(dot.rowIndex, dot.largest, dot.shift)
            dot.shift = 0
        }
        onCanceled: dot.shift = 0
    }
}
