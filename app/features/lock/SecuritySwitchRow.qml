import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// One switch of the security settings with its title and an optional line below.
RowLayout {
    id: row
    property string title: ""
    property string subtitle: ""
    property string switchName: ""
    property bool checked: false
    signal toggled(bool on)
    spacing: 12

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        opacity: row.enabled ? 1 : 0.5
        Text {
            Layout.fillWidth: true
            text: row.title
            wrapMode: Text.WordWrap
            font.pixelSize: 15
            font.weight: Font.Medium
            color: Theme.text
        }
        Text {
            Layout.fillWidth: true
            visible: row.subtitle !== ""
            text: row.subtitle
            wrapMode: Text.WordWrap
            font.pixelSize: 13
            color: Theme.mutedText
        }
    }
    Switch {
        objectName: row.switchName
        checked: row.checked
        Accessible.name: row.title
        // The model decides; the switch shows what it holds.
        onToggled: {
            const on = checked
            checked = Qt.binding(() => row.checked)
            row.toggled(on)
        }
    }
}
