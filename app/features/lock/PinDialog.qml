import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// Asks for a PIN: a new one twice when turning the lock on (confirming), the current one when turning it
// off. A click outside does not close it; Cancel gives nothing.
Popup {
    id: dialog
    objectName: "pinDialog"
    required property SecuritySettingsViewModel model
    property bool confirming: true
    signal chosen(string pin)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: Overlay.overlay
    width: Math.min(360, (parent ? parent.width : 360) - 32)
    padding: 24
    enter: Transition {}
    exit: Transition {}
    background: Rectangle { radius: 24; color: Theme.surface }

    function ask(confirm) {
        confirming = confirm
        pinField.text = ""
        confirmField.text = ""
        pinField.errorText = ""
        confirmField.errorText = ""
        open()
        pinField.focusInput()
    }
    function save() {
        pinField.errorText = dialog.model.pinError(pinField.text)
        confirmField.errorText = pinField.errorText === "" && dialog.confirming
                                 ? dialog.model.confirmError(pinField.text, confirmField.text) : ""
        if (pinField.errorText !== "" || confirmField.errorText !== "")
            return
        const pin = pinField.text
        close()
        dialog.chosen(pin)
    }

    contentItem: ColumnLayout {
        spacing: 14
        Text {
            objectName: "pinDialogTitle"
            Layout.fillWidth: true
            text: AppTranslation.tr("Set app PIN", "Vendos PIN-in e aplikacionit")
            wrapMode: Text.WordWrap
            font.pixelSize: 22
            color: Theme.text
        }
        PinField {
            id: pinField
            Layout.fillWidth: true
            fieldName: "pinDialogPin"
            label: AppTranslation.tr("PIN (4–8 digits)", "PIN (4–8 shifra)")
            onAccepted: dialog.confirming ? confirmField.focusInput() : dialog.save()
        }
        PinField {
            id: confirmField
            Layout.fillWidth: true
            visible: dialog.confirming
            fieldName: "pinDialogConfirm"
            label: AppTranslation.tr("Confirm PIN", "Konfirmo PIN-in")
            onAccepted: dialog.save()
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            TextButton {
                objectName: "pinDialogCancel"
                text: AppTranslation.tr("Cancel", "Anulo")
                onClicked: dialog.close()
            }
            FilledButton {
                objectName: "pinDialogSave"
                text: AppTranslation.tr("Save", "Ruaj")
                onClicked: dialog.save()
            }
        }
    }
}
