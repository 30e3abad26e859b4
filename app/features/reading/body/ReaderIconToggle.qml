import QtQuick
import QtQuick.Controls
import Vontari

// A 34×34 toggle of the compact toolbar with an 18-point icon (icon: a name of the icon table, MaterialIcon);
// drawn in secondary-container colours when selected.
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

    MaterialIcon {
        anchors.centerIn: parent
        name: toggle.icon
        size: 24 // 18 points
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
    ToolTip.visible: area.tipShown && tooltip.length > 0
    ToolTip.text: tooltip
}
