import QtQuick
import QtQuick.Layouts
import Vontari

// One line of the sidebar: icon, label and an optional count; the primary container colour while its view
// is the current one.
Rectangle {
    id: entry
    property string icon: "folder"
    property color iconColor: Theme.mutedText
    property string label: ""
    property int count: 0
    property bool highlighted: false
    property bool textColorError: false
    property real indent: 0
    signal clicked()
    implicitHeight: 44
    radius: 12
    color: highlighted ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.16)
                       : (area.containsMouse ? Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.05) : "transparent")
    opacity: enabled ? 1 : 0.45

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12 + entry.indent
        anchors.rightMargin: 12
        spacing: 12
        MaterialIcon {
            name: entry.icon
            color: entry.textColorError ? "#B3261E" : (entry.highlighted ? Theme.primary : entry.iconColor)
            Layout.preferredWidth: 22
        }
        Text {
            Layout.fillWidth: true
            text: entry.label
            elide: Text.ElideRight
            font.pixelSize: 14
            font.weight: entry.highlighted ? Font.Bold : Font.Medium
            color: entry.textColorError ? "#B3261E" : (entry.highlighted ? Theme.primary : Theme.text)
        }
        CountBadge { count: entry.count; strong: entry.highlighted }
    }
    PressArea {
        id: area
        enabled: entry.enabled
        name: entry.label
        onActivated: entry.clicked()
    }
}
