import QtQuick
import Vontari

// What makes a control drawn with plain items a button for everyone: the pointer clicks it, Tab reaches it,
// Space and Enter press it, a screen reader names and presses it, and a ring shows where the keyboard is.
// It fills its control; `activated` is the press of any of them.
MouseArea {
    id: area
    // What a screen reader says for the control.
    property string name
    property var role: Accessible.Button
    signal activated()
    // Whether the control's tooltip may show: the pointer is on it, no menu is open, and it was not pressed
    // since the pointer came (a press hides the tooltip, so that it covers nothing the press opens).
    readonly property bool tipShown: containsMouse && !tipDismissed && !OpenMenus.any
    property bool tipDismissed: false

    anchors.fill: parent
    hoverEnabled: true
    cursorShape: Qt.PointingHandCursor
    activeFocusOnTab: enabled
    onClicked: area.activated()
    onPressed: tipDismissed = true
    onContainsMouseChanged: if (!containsMouse) tipDismissed = false
    Keys.onSpacePressed: area.activated()
    Keys.onReturnPressed: area.activated()
    Keys.onEnterPressed: area.activated()

    Accessible.role: area.role
    Accessible.name: area.name
    Accessible.focusable: true
    Accessible.onPressAction: area.activated()

    Rectangle {
        objectName: "focusRing"
        anchors.fill: parent
        radius: area.parent && area.parent.radius !== undefined ? area.parent.radius : 8
        color: "transparent"
        border.width: 2
        border.color: Theme.primary
        visible: area.activeFocus
    }
}
