import QtQuick
import QtQuick.Layouts
import Vontari

// A row that leads to another screen or dialog: icon, title, subtitle and a chevron.
Item {
    id: row
    property string icon: "settings"
    property string title: ""
    property string subtitle: ""
    property int subtitleLines: 3
    signal clicked()
    Layout.fillWidth: true
    implicitHeight: Math.max(60, texts.implicitHeight + 24)

    Rectangle {
        anchors.fill: parent
        anchors.margins: 2
        radius: 12
        color: press.containsMouse ? Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.05) : "transparent"
    }
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 12
        spacing: 16
        MaterialIcon { name: row.icon; color: Theme.primary; size: 22 }
        ColumnLayout {
            id: texts
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: row.title
                elide: Text.ElideRight
                font.pixelSize: 15
                color: Theme.text
            }
            Text {
                objectName: row.objectName + "Subtitle"
                visible: row.subtitle !== ""
                Layout.fillWidth: true
                text: row.subtitle
                wrapMode: Text.WordWrap
                maximumLineCount: row.subtitleLines
                elide: Text.ElideRight
                font.pixelSize: 13
                color: Theme.mutedText
            }
        }
        MaterialIcon { name: "chevron"; color: Theme.mutedText; size: 20; rotation: -90 }
    }
    MouseArea {
        id: press
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: row.clicked()
    }
}
