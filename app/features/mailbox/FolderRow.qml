import QtQuick
import QtQuick.Layouts
import Vontari

// One folder of an expanded account tile: icon, label and the unseen count in the primary colour.
Rectangle {
    id: row
    property string icon: "folder"
    property string label: ""
    property int unseen: 0
    property bool selectable: true
    property bool highlighted: false
    signal clicked()
    implicitHeight: 38
    radius: 10
    color: highlighted ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.16)
                       : (area.containsMouse ? Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.05) : "transparent")
    opacity: selectable ? 1 : 0.5

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 40
        anchors.rightMargin: 12
        spacing: 10
        MaterialIcon {
            name: row.icon
            size: 16
            color: row.highlighted ? Theme.primary : Theme.mutedText
            Layout.preferredWidth: 20
        }
        Text {
            Layout.fillWidth: true
            text: row.label
            elide: Text.ElideRight
            font.pixelSize: 13
            font.weight: row.highlighted ? Font.Bold : Font.Normal
            color: row.highlighted ? Theme.primary : Theme.text
        }
        Text {
            visible: row.unseen > 0
            text: row.unseen
            font.pixelSize: 12
            font.weight: Font.Bold
            color: Theme.primary
        }
    }
    PressArea {
        id: area
        enabled: row.selectable
        name: row.label
        onActivated: row.clicked()
    }
}
