import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// A setting that is on or off: title, an optional explanation and the switch. `toggled` reports the
// user's choice; the row shows `checked` as its view model has it.
Item {
    id: row
    property string title: ""
    property string subtitle: ""
    property bool checked: false
    // The switch's objectName, for tests.
    property string switchName: ""
    signal toggled(bool on)
    Layout.fillWidth: true
    implicitHeight: Math.max(56, texts.implicitHeight + 24)
    opacity: enabled ? 1 : 0.45

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 8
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
        Switch {
            id: toggle
            objectName: row.switchName
            Accessible.name: row.title
            checked: row.checked
            enabled: row.enabled
            // Reports the choice, then shows the view model's value again.
            onToggled: {
                row.toggled(checked)
                toggle.checked = Qt.binding(() => row.checked)
            }
        }
    }
}
