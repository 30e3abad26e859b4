import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// One choice of the language section: a radio button with its name and an optional explanation.
Item {
    id: row
    property string value: ""
    property string current: ""
    property string title: ""
    property string subtitle: ""
    signal chosen(string value)
    Layout.fillWidth: true
    implicitHeight: Math.max(52, texts.implicitHeight + 20)

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 16
        spacing: 4
        RadioButton {
            objectName: row.objectName + "Radio"
            // Shows the view model's choice; a click only reports.
            checkable: false
            autoExclusive: false
            checked: row.current === row.value
            onClicked: row.chosen(row.value)
        }
        ColumnLayout {
            id: texts
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: row.title
                wrapMode: Text.WordWrap
                font.pixelSize: 15
                color: Theme.text
            }
            Text {
                visible: row.subtitle !== ""
                Layout.fillWidth: true
                text: row.subtitle
                wrapMode: Text.WordWrap
                font.pixelSize: 13
                color: Theme.mutedText
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        z: -1
        onClicked: row.chosen(row.value)
    }
}
