import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// The modal add-account dialog: e-mail and password only. Emits done(true) after an account was added
// and done(false) when the user closes it; the opener reloads its accounts and destroys the dialog (each
// opening is a new dialog).
Popup {
    id: dialog
    objectName: "addAccountDialog"
    required property VontariMailApp app
    readonly property AddAccountViewModel vm: model
    signal done(bool added)

    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(440, (parent ? parent.width : 440) - 32)
    padding: 24
    closePolicy: model.busy ? Popup.NoAutoClose : Popup.CloseOnEscape
    onOpened: emailField.input.forceActiveFocus()
    // Escape closes like the close button.
    onClosed: if (!model.busy && !finishing) model.close()
    property bool finishing: false
    // Fields stand out from the dialog's own surface.
    readonly property color fieldFill: Theme.dark ? "#2A2631" : "#F1F2F7"

    AddAccountViewModel {
        id: model
        app: dialog.app
        onFinished: added => {
            dialog.finishing = true
            dialog.close()
            dialog.done(added)
        }
    }

    background: Rectangle {
        radius: 24
        color: Theme.dark ? "#1E1B24" : "white"
        border.width: Theme.dark ? 1 : 0
        border.color: Qt.rgba(1, 1, 1, 0.08)
    }
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }

    contentItem: ColumnLayout {
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            spacing: 14
            Rectangle {
                Layout.alignment: Qt.AlignTop
                implicitWidth: 44
                implicitHeight: 44
                radius: 14
                color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, Theme.dark ? 0.3 : 0.12)
                MaterialIcon {
                    anchors.centerIn: parent
                    name: "mail"
                    color: Theme.primary
                    size: 24
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Label {
                    Layout.fillWidth: true
                    text: AppTranslation.tr("Add email account", "Shto llogari email")
                    color: Theme.text
                    font.pixelSize: 20
                    font.weight: Font.Bold
                    wrapMode: Text.WordWrap
                }
                Label {
                    Layout.fillWidth: true
                    text: AppTranslation.tr("Only email and password. The server is found automatically.",
                                "Vetëm email dhe fjalëkalim. Serveri gjendet automatikisht.")
                    color: Theme.mutedText
                    font.pixelSize: 14
                    wrapMode: Text.WordWrap
                }
            }
            ToolButton {
                id: closeButton
                objectName: "addAccountClose"
                Layout.alignment: Qt.AlignTop
                implicitWidth: 36
                implicitHeight: 36
                enabled: !model.busy
                focusPolicy: Qt.NoFocus
                background: Rectangle {
                    radius: 18
                    color: closeButton.hovered ? Qt.rgba(0, 0, 0, 0.07) : "transparent"
                }
                contentItem: MaterialIcon {
                    name: "close"
                    color: Theme.mutedText
                    opacity: closeButton.enabled ? 1 : 0.4
                    size: 20
                }
                ToolTip.visible: hovered
                ToolTip.text: AppTranslation.tr("Close", "Mbyll")
                Accessible.name: ToolTip.text
                onClicked: model.close()
            }
        }
        CredentialField {
            id: emailField
            Layout.fillWidth: true
            Layout.topMargin: 4
            fieldName: "addAccountEmailField"
            fill: dialog.fieldFill
            label: AppTranslation.tr("Email", "Email")
            text: model.email
            errorText: model.emailError
            onEdited: value => { if (model.email !== value) model.email = value }
            onAccepted: passwordField.input.forceActiveFocus()
        }
        CredentialField {
            id: passwordField
            Layout.fillWidth: true
            fieldName: "addAccountPasswordField"
            fill: dialog.fieldFill
            label: AppTranslation.tr("Password", "Fjalëkalimi")
            password: true
            hidden: model.passwordHidden
            eyeTooltip: model.passwordHidden ? AppTranslation.tr("Show password", "Shfaq fjalëkalimin")
                                             : AppTranslation.tr("Hide password", "Fshih fjalëkalimin")
            text: model.password
            errorText: model.passwordError
            onEdited: value => { if (model.password !== value) model.password = value }
            onAccepted: model.submit()
            onEyeClicked: model.togglePasswordHidden()
        }
        ErrorBanner {
            objectName: "addAccountErrorBox"
            textName: "addAccountErrorText"
            Layout.fillWidth: true
            visible: model.errorMessage !== ""
            message: model.errorMessage
        }
        SubmitButton {
            objectName: "addAccountSubmit"
            Layout.fillWidth: true
            implicitHeight: 50
            busy: model.busy
            text: AppTranslation.tr("Add account", "Shto llogarinë")
            onClicked: model.submit()
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: AppTranslation.tr("Secure IMAP/SMTP connection", "Lidhje e sigurt IMAP/SMTP")
            color: Theme.mutedText
            font.pixelSize: 13
        }
    }
}
