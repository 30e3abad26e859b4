import QtQuick
import QtQuick.Controls
import Vontari

// A toggle chip of the reader's full toolbar (plain shapes so it shows under the software renderer).
Rectangle {
    id: chip

    property string label
    property string icon
    property string tooltip
    property bool selected: false
    property bool iconOnly: false
    signal clicked()

    implicitHeight: 34
    implicitWidth: row.implicitWidth + 20
    radius: 17
    color: selected ? "#D1E0FF" : (area.containsMouse ? "#F2F4F7" : "transparent")
    border.color: selected ? "#84ADFF" : "#D0D5DD"

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        MaterialIcon {
            visible: chip.icon.length > 0
            anchors.verticalCenter: parent.verticalCenter
            name: chip.icon
            size: 17
            color: Theme.text
        }
        Text {
            visible: !chip.iconOnly
            anchors.verticalCenter: parent.verticalCenter
            text: chip.label
            font.pixelSize: 13
            color: Theme.text
        }
    }
    PressArea {
        id: area
        name: chip.tooltip !== "" ? chip.tooltip : chip.label
        onActivated: chip.clicked()
    }
    ToolTip.visible: tooltip !== "" && area.tipShown
    ToolTip.text: tooltip
    ToolTip.delay: 500
}
