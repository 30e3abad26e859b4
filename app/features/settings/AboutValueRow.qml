import QtQuick
import QtQuick.Layouts
import Vontari

// A named value of the About screen that can be selected and copied.
Item {
    id: row
    property string title: ""
    property string value: ""
    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 20

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 2
        Text {
            text: row.title
            font.pixelSize: 13
            color: Theme.mutedText
        }
        TextEdit {
            objectName: row.objectName + "Value"
            Layout.fillWidth: true
            text: row.value
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font.pixelSize: 15
            color: Theme.text
        }
    }
}
