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

    anchors.fill: parent
    hoverEnabled: true
    cursorShape: Qt.PointingHandCursor
    activeFocusOnTab: enabled
    onClicked: area.activated()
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
