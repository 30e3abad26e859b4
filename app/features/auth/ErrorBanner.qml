import QtQuick
import QtQuick.Layouts
import Vontari

// An error icon and the message, on the theme's error colours.
Rectangle {
    id: banner
    property string message: ""
    property string textName: "errorText"
    readonly property color foreground: Theme.dark ? "#F9DEDC" : "#410E0B"
    color: Theme.dark ? "#8C1D18" : "#F9DEDC"
    radius: 14
    implicitHeight: row.implicitHeight + 24
    Accessible.role: Accessible.AlertMessage
    Accessible.name: message

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 12
        anchors.leftMargin: 14
        spacing: 10
        Rectangle {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 20
            implicitHeight: 20
            radius: 10
            color: Theme.dark ? "#F2B8B5" : "#B3261E"
            Text {
                anchors.centerIn: parent
                text: "!"
                color: Theme.dark ? "#601410" : "white"
                font.pixelSize: 14
                font.weight: Font.Black
            }
        }
        Text {
            objectName: banner.textName
            Layout.fillWidth: true
            text: banner.message
            color: banner.foreground
            font.pixelSize: 14
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
        }
    }
}
