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
    MouseArea {
        id: area
        // A press hides the tooltip until the pointer leaves, so that it covers nothing the press opens.
        property bool tipDismissed: false
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: toggle.clicked()
        onPressed: tipDismissed = true
        onContainsMouseChanged: if (!containsMouse) tipDismissed = false
    }
    ToolTip.visible: area.containsMouse && tooltip.length > 0 && !area.tipDismissed && !OpenMenus.any
    ToolTip.text: tooltip
}
