import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// The full-window lock: a card with the title, the PIN field and Unlock. Wrong PINs clear the field; after
// too many the wait is counted down. "Forgot PIN?" signs out of every account after a confirmation.
FocusScope {
    id: page
    objectName: "appLockPage"
    required property VontariMailApp app
    focus: true

    AppLockViewModel {
        id: lock
        app: page.app
        albanian: AppTranslation.albanian
        onRefused: pinField.text = ""
    }

    function focusPin() { pinField.focusInput() }

    Rectangle { anchors.fill: parent; color: Theme.background }
    // Nothing below takes the pointer or the wheel while the lock is shown.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: wheel => wheel.accepted = true
    }

    Rectangle {
        objectName: "appLockCard"
        anchors.centerIn: parent
        width: Math.min(380, page.width - 32)
        height: card.implicitHeight + 56
        radius: 24
        color: Theme.surface

        ColumnLayout {
            id: card
            anchors.fill: parent
            anchors.margins: 28
            spacing: 16

            MaterialIcon {
                Layout.alignment: Qt.AlignHCenter
                name: "lock"
                size: 48
                color: Theme.primary
            }
            Text {
                objectName: "appLockTitle"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: page.app.appTitle
                wrapMode: Text.WordWrap
                font.pixelSize: 22
                font.weight: Font.Bold
                color: Theme.text
            }
            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: AppTranslation.tr("Enter your PIN to continue.", "Vendos PIN-in për të vazhduar.")
                wrapMode: Text.WordWrap
                font.pixelSize: 15
                color: Theme.text
            }
            PinField {
                id: pinField
                Layout.fillWidth: true
                label: AppTranslation.tr("PIN", "PIN")
                fieldName: "appLockPin"
                errorText: lock.errorText
                onAccepted: lock.unlock(pinField.text)
                Component.onCompleted: pinField.focusInput()
            }
            FilledButton {
                objectName: "appLockUnlock"
                Layout.fillWidth: true
                enabled: !lock.busy && lock.waitSeconds === 0
                text: AppTranslation.tr("Unlock", "Shkyç")
                onClicked: lock.unlock(pinField.text)
                BusyIndicator {
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: 24
                    height: 24
                    running: lock.busy
                    visible: running
                }
            }
            TextButton {
                objectName: "appLockForgot"
                Layout.alignment: Qt.AlignHCenter
                enabled: !lock.busy
                text: AppTranslation.tr("Forgot PIN?", "Harrove PIN-in?")
                onClicked: forgetDialog.open()
            }
        }
    }

    ForgotPinDialog {
        id: forgetDialog
        onConfirmed: lock.forgetPin()
        onClosed: pinField.focusInput()
    }
}
