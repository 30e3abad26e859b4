import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// Asks before a contact is deleted, naming it.
Popup {
    id: dialog
    objectName: "deleteContactDialog"
    property string address: ""
    property string contactLabel: ""
    signal confirmed(string address)
    function ask(email, label) {
        address = email
        contactLabel = label
        open()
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
            text: AppTranslation.tr("Delete contact?", "Të fshihet kontakti?")
            wrapMode: Text.WordWrap
            font.pixelSize: 22
            color: Theme.text
        }
        Text {
            objectName: "deleteContactLabel"
            Layout.fillWidth: true
            text: dialog.contactLabel
            wrapMode: Text.WrapAnywhere
            font.pixelSize: 14
            color: Theme.mutedText
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            TextButton {
                objectName: "deleteContactCancel"
                text: AppTranslation.tr("Cancel", "Anulo")
                onClicked: dialog.close()
            }
            FilledButton {
                objectName: "deleteContactConfirm"
                text: AppTranslation.tr("Delete", "Fshi")
                onClicked: {
                    dialog.close()
                    dialog.confirmed(dialog.address)
                }
            }
        }
    }
}
