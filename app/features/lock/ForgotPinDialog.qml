import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// Asks before the forgotten-PIN path signs out of every account.
Popup {
    id: dialog
    objectName: "forgotPinDialog"
    signal confirmed()
    modal: true
    focus: true
    // Above the lock, which lies above every other popup.
    z: 1001
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, (parent ? parent.width : 420) - 32)
    padding: 24
    enter: Transition {}
    exit: Transition {}
    background: Rectangle { radius: 24; color: Theme.surface }

    contentItem: ColumnLayout {
        spacing: 16
        Text {
            objectName: "forgotPinTitle"
            Layout.fillWidth: true
            text: AppTranslation.tr("Forgot your PIN?", "Harrove PIN-in?")
            wrapMode: Text.WordWrap
            font.pixelSize: 22
            color: Theme.text
        }
        Text {
            objectName: "forgotPinText"
            Layout.fillWidth: true
            text: AppTranslation.tr("The PIN cannot be recovered. To continue, every account is signed out and removed from this device together with its mail kept here. Sign in again afterwards and choose a new PIN if you want one.",
                                    "PIN-i nuk mund të rikthehet. Për të vazhduar, dilet nga çdo llogari dhe ajo hiqet nga kjo pajisje bashkë me email-et e ruajtura këtu. Më pas hyr përsëri dhe zgjidh një PIN të ri nëse do.")
            wrapMode: Text.WordWrap
            font.pixelSize: 14
            color: Theme.mutedText
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            TextButton {
                objectName: "forgotPinCancel"
                text: AppTranslation.tr("Cancel", "Anulo")
                onClicked: dialog.close()
            }
            FilledButton {
                objectName: "forgotPinConfirm"
                text: AppTranslation.tr("Sign out of all", "Dil nga të gjitha")
                onClicked: {
                    dialog.close()
                    dialog.confirmed()
                }
            }
        }
    }
}
