import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// A setting with a drop-down of choices ({value, label}); `chosen` reports the value the user picked.
Item {
    id: row
    property string title: ""
    property string subtitle: ""
    property var choices: []
    property var value
    property string comboName: ""
    signal chosen(var value)
    Layout.fillWidth: true
    implicitHeight: Math.max(60, texts.implicitHeight + 24)
    opacity: enabled ? 1 : 0.45

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 12
        spacing: 12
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
        ComboBox {
            id: combo
            objectName: row.comboName
            Layout.preferredWidth: 190
            enabled: row.enabled
            model: row.choices
            textRole: "label"
            valueRole: "value"
            currentIndex: indexOfValue(row.value)
            // Reports the choice, then shows the view model's value again.
            onActivated: {
                row.chosen(currentValue)
                combo.currentIndex = Qt.binding(() => combo.indexOfValue(row.value))
            }
        }
    }
}
