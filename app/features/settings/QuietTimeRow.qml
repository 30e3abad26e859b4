import QtQuick
import QtQuick.Layouts
import Vontari

// A time of the quiet hours ("22:00"); a click opens the time picker.
Item {
    id: row
    property string title: ""
    property string time: ""
    signal pick()
    Layout.fillWidth: true
    implicitHeight: 52
    opacity: enabled ? 1 : 0.45

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        Text {
            Layout.fillWidth: true
            text: row.title
            font.pixelSize: 15
            color: Theme.text
        }
        Text {
            objectName: row.objectName + "Time"
            text: row.time
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Theme.primary
        }
    }
    MouseArea {
        anchors.fill: parent
        enabled: row.enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: row.pick()
    }
}
