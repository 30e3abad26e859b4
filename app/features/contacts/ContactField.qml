import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// One field of the contact editor: its label, the text (one line, or several for notes) and, under it,
// why the value was refused.
ColumnLayout {
    id: field
    property string label
    property string error: ""
    property int lines: 1
    property int inputMethodHints: Qt.ImhNone
    property alias text: input.text
    signal edited()
    function focusInput() { input.forceActiveFocus() }
    Layout.fillWidth: true
    spacing: 4

    Text {
        text: field.label
        font.pixelSize: 13
        color: field.error !== "" ? "#B3261E" : Theme.mutedText
    }
    TextArea {
        id: input
        objectName: field.objectName + "Input"
        Layout.fillWidth: true
        Layout.preferredHeight: field.lines > 1 ? 20 * field.lines + 24 : implicitHeight
        wrapMode: field.lines > 1 ? TextEdit.Wrap : TextEdit.NoWrap
        inputMethodHints: field.inputMethodHints
        color: Theme.text
        font.pixelSize: 15
        // A one-line field takes Tab and Enter as moves, not as text.
        Keys.onTabPressed: event => { if (field.lines === 1) nextItemInFocusChain().forceActiveFocus(); else event.accepted = false }
        Keys.onReturnPressed: event => { event.accepted = field.lines === 1 }
        onTextChanged: if (activeFocus) field.edited()
        background: Rectangle {
            radius: 10
            color: "transparent"
            border.width: input.activeFocus || field.error !== "" ? 2 : 1
            border.color: field.error !== "" ? "#B3261E"
                          : input.activeFocus ? Theme.primary
                          : Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.25)
        }
    }
    Text {
        objectName: field.objectName + "Error"
        Layout.fillWidth: true
        visible: field.error !== ""
        text: field.error
        wrapMode: Text.WordWrap
        font.pixelSize: 12
        color: "#B3261E"
    }
}
