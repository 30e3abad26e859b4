import QtQuick
import Vontari

// A small rounded chip that sets or extends a search query.
Rectangle {
    id: chip
    property string text
    signal clicked()
    implicitWidth: label.implicitWidth + 28
    implicitHeight: 34
    radius: 17
    color: area.containsMouse ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.16)
                              : Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.08)
    border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.3)
    Text {
        id: label
        anchors.centerIn: parent
        text: chip.text
        color: Theme.text
        font.pixelSize: 14
    }
    PressArea {
        id: area
        name: chip.text
        onActivated: chip.clicked()
    }
}
