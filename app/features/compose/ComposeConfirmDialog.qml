import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// Asks before an email that may be a mistake goes (no subject, an attachment mentioned but missing,
// nothing written). Only "Send anyway" sends; closing it otherwise counts as Cancel.
Popup {
    id: dialog
    objectName: "composeConfirmDialog"
    property string title: ""
    property string text: ""
    signal confirmed()
    function ask(title, text) {
        dialog.title = title
        dialog.text = text
        open()
    }
    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(460, (parent ? parent.width : 460) - 32)
    padding: 24
    background: Rectangle { radius: 24; color: Theme.surface }

    contentItem: ColumnLayout {
        spacing: 16
        Text {
            objectName: "composeConfirmTitle"
            Layout.fillWidth: true
            text: dialog.title
            wrapMode: Text.WordWrap
            font.pixelSize: 22
            color: Theme.text
        }
        Text {
            objectName: "composeConfirmText"
            Layout.fillWidth: true
            text: dialog.text
            wrapMode: Text.WordWrap
            font.pixelSize: 14
            color: Theme.mutedText
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            Button {
                font.capitalization: Font.MixedCase
                objectName: "composeConfirmCancel"
                flat: true
                text: AppTranslation.tr("Cancel", "Anulo")
                onClicked: dialog.close()
            }
            FilledButton {
                objectName: "composeConfirmSend"
                text: AppTranslation.tr("Send anyway", "Dërgo gjithsesi")
                onClicked: {
                    dialog.close()
                    dialog.confirmed()
                }
            }
        }
    }
}
