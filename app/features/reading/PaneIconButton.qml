import QtQuick
import QtQuick.Controls
import Vontari

// A round icon button drawn with plain items (visible under every renderer), with a tooltip. icon is a name
// of the icon table (MaterialIcon).
Rectangle {
    id: button
    property string icon
    property string tip
    property color iconColor: Theme.text
    property real iconSize: 20
    signal clicked()

    implicitWidth: 38
    implicitHeight: 38
    radius: width / 2
    color: mouse.containsMouse && enabled ? Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.08) : "transparent"
    opacity: enabled ? 1 : 0.4

    MaterialIcon {
        anchors.centerIn: parent
        name: button.icon
        color: button.iconColor
        size: button.iconSize
    }
    PressArea {
        id: mouse
        name: button.tip
        onActivated: button.clicked()
    }
    ToolTip.visible: mouse.tipShown && tip !== ""
    ToolTip.text: tip
    ToolTip.delay: 500
}
