import QtQuick
import QtQuick.Layouts
import Vontari

// One section of a settings screen: its title upper-cased, then its rows on a card.
ColumnLayout {
    id: section
    property string title: ""
    default property alias rows: card.data
    spacing: 8
    Layout.fillWidth: true

    Text {
        visible: section.title !== ""
        Layout.leftMargin: 16
        text: section.title.toUpperCase()
        font.pixelSize: 12
        font.weight: Font.Bold
        font.letterSpacing: 0.8
        color: Theme.primary
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: card.implicitHeight + 8
        radius: 16
        color: Theme.surface
        border.color: Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.08)
        ColumnLayout {
            id: card
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.topMargin: 4
            spacing: 0
        }
    }
}
