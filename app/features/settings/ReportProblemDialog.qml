import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// Asks what went wrong; Send hands over the trimmed text (a blank one is not sent).
Popup {
    id: dialog
    objectName: "reportProblemDialog"
    property bool sending: false
    signal send(string text)
    function ask() {
        field.text = ""
        open()
        field.forceActiveFocus()
    }
    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, (parent ? parent.width : 420) - 32)
    padding: 24
    enter: Transition {}
    exit: Transition {}
    background: Rectangle { radius: 24; color: Theme.surface }

    contentItem: ColumnLayout {
        spacing: 16
        Text {
            Layout.fillWidth: true
            text: AppTranslation.tr("Report a problem", "Raporto një problem")
            wrapMode: Text.WordWrap
            font.pixelSize: 22
            color: Theme.text
        }
        ScrollView {
            Layout.fillWidth: true
            // Four to eight lines.
            Layout.preferredHeight: Math.min(Math.max(field.implicitHeight, 4 * 22 + 16), 8 * 22 + 16)
            TextArea {
                id: field
                objectName: "reportProblemText"
                wrapMode: TextArea.Wrap
                placeholderText: AppTranslation.tr("What happened? What were you doing?",
                                                   "Çfarë ndodhi? Çfarë po bëje?")
                onTextChanged: if (length > 2000) remove(2000, length)
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            TextButton {
                objectName: "reportProblemCancel"
                text: AppTranslation.tr("Cancel", "Anulo")
                onClicked: dialog.close()
            }
            FilledButton {
                objectName: "reportProblemSend"
                enabled: !dialog.sending
                text: AppTranslation.tr("Send", "Dërgo")
                onClicked: {
                    const text = field.text.trim()
                    dialog.close()
                    if (text !== "")
                        dialog.send(text)
                }
            }
        }
    }
}
