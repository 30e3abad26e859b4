import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// Asks before one account is removed from this computer.
Popup {
    id: dialog
    objectName: "removeAccountDialog"
    property string address: ""
    signal confirmed(string address)
    function ask(email) {
        address = email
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
            text: AppTranslation.tr("Remove account", "Hiq llogarinë")
            wrapMode: Text.WordWrap
            font.pixelSize: 22
            color: Theme.text
        }
        Text {
            objectName: "removeAccountText"
            Layout.fillWidth: true
            text: AppTranslation.tr("Only " + dialog.address + " will be removed from this device.",
                                    "Do të hiqet vetëm " + dialog.address + " nga kjo pajisje.")
            wrapMode: Text.WordWrap
            font.pixelSize: 14
            color: Theme.mutedText
        }
        Text {
            Layout.fillWidth: true
            text: AppTranslation.tr("Its signature, its draft, its scheduled emails and its saved mail are removed with it.",
                                    "Bashkë me të hiqen firma, drafti, email-et e planifikuara dhe posta e ruajtur.")
            wrapMode: Text.WordWrap
            font.pixelSize: 13
            color: Theme.mutedText
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            TextButton {
                objectName: "removeAccountCancel"
                text: AppTranslation.tr("Cancel", "Anulo")
                onClicked: dialog.close()
            }
            FilledButton {
                objectName: "removeAccountConfirm"
                text: AppTranslation.tr("Remove", "Hiq")
                onClicked: {
                    dialog.close()
                    dialog.confirmed(dialog.address)
                }
            }
        }
    }
}
