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
    MouseArea {
        id: mouse
        // A press hides the tooltip until the pointer leaves, so that it covers nothing the press opens.
        property bool tipDismissed: false
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
        onPressed: tipDismissed = true
        onContainsMouseChanged: if (!containsMouse) tipDismissed = false
    }
    ToolTip.visible: mouse.containsMouse && tip !== "" && !mouse.tipDismissed && !OpenMenus.any
    ToolTip.text: tip
    ToolTip.delay: 500
}
