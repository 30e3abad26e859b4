import QtQuick
import QtQuick.Controls
import Vontari

// A round icon button with a tooltip, drawn with plain items so that every renderer shows it.
Item {
    id: button
    property string icon: ""
    property string tooltip: ""
    property color color: Theme.text
    property bool tonal: false
    signal clicked()
    implicitWidth: 40
    implicitHeight: 40
    opacity: enabled ? 1 : 0.38

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: button.tonal ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.12)
                            : (area.containsMouse ? Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.08)
                                                  : "transparent")
    }
    MaterialIcon {
        anchors.centerIn: parent
        name: button.icon
        color: button.color
        size: 20
    }
    PressArea {
        id: area
        enabled: button.enabled
        name: button.tooltip
        onActivated: button.clicked()
    }
    ToolTip.visible: tooltip !== "" && area.tipShown
    ToolTip.text: tooltip
    ToolTip.delay: 500
}
