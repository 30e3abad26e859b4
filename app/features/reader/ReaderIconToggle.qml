import QtQuick
import QtQuick.Controls
import Vontari

// A 34×34 toggle of the compact toolbar with an 18-point glyph; drawn in secondary-container colours when selected.
Rectangle {
    id: toggle

    property string icon
    property string tooltip
    property bool selected: false
    signal clicked()

    width: 34
    height: 34
    radius: 17
    color: selected ? "#D1E0FF" : (area.containsMouse ? "#F2F4F7" : "transparent")

    Text {
        anchors.centerIn: parent
        text: toggle.icon
        font.pointSize: 18
        color: toggle.selected ? "#00359E" : Theme.text
    }
    PressArea {
        id: area
        name: toggle.tooltip
        role: Accessible.CheckBox
        Accessible.checkable: true
        Accessible.checked: toggle.selected
        onActivated: toggle.clicked()
    }
    ToolTip.visible: area.containsMouse && tooltip.length > 0
    ToolTip.text: tooltip
}
