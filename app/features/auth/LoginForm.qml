import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// The sign-in form, centred, at most 440 pixels wide and scrollable: welcome texts, accounts needing
// their password again, the two fields, the error, the button and the footer. In the narrow layout the
// logo stands above the title.
Flickable {
    id: form
    required property LoginViewModel vm
    property bool showLogo: false
    contentWidth: width
    contentHeight: Math.max(height, column.implicitHeight + 64)
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar { policy: form.contentHeight > form.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

    ColumnLayout {
        id: column
        width: Math.min(440, form.width - 48)
        x: (form.width - width) / 2
        y: Math.max(32, (form.contentHeight - implicitHeight) / 2)
        spacing: 18

        BrandImage {
            objectName: "formLogo"
            visible: form.showLogo
            Layout.bottomMargin: 8
            source: form.vm.logoUrl
            fallback: form.vm.logoFallback
            label: form.vm.appTitle
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            Label {
                objectName: "welcomeTitle"
                Layout.fillWidth: true
                text: form.vm.welcomeTitle
                color: Theme.text
                font.pixelSize: 32
                font.weight: Font.ExtraBold
                wrapMode: Text.WordWrap
            }
            Label {
                objectName: "welcomeSubtitle"
                Layout.fillWidth: true
                text: form.vm.welcomeSubtitle
                color: Theme.mutedText
                font.pixelSize: 15
                lineHeight: 1.15
                wrapMode: Text.WordWrap
            }
        }
        ReauthBanner {
            Layout.fillWidth: true
            visible: form.vm.reauthAccounts.length > 0
            accounts: form.vm.reauthAccounts
            onChosen: address => form.vm.chooseReauthAccount(address)
            onForgotten: address => form.vm.forgetReauthAccount(address)
        }
        CredentialField {
            id: emailField
            Layout.fillWidth: true
            Layout.topMargin: 4
            fieldName: "loginEmailField"
            label: AppTranslation.tr("Email", "Email")
            text: form.vm.email
            errorText: form.vm.emailError
            onEdited: value => { if (form.vm.email !== value) form.vm.email = value }
            onAccepted: passwordField.input.forceActiveFocus()
        }
        CredentialField {
            id: passwordField
            Layout.fillWidth: true
            fieldName: "loginPasswordField"
            label: AppTranslation.tr("Password", "Fjalëkalimi")
            password: true
            hidden: form.vm.passwordHidden
            eyeTooltip: form.vm.passwordHidden ? AppTranslation.tr("Show password", "Shfaq fjalëkalimin")
                                               : AppTranslation.tr("Hide password", "Fshih fjalëkalimin")
            text: form.vm.password
            errorText: form.vm.passwordError
            onEdited: value => { if (form.vm.password !== value) form.vm.password = value }
            onAccepted: form.vm.submit()
            onEyeClicked: form.vm.togglePasswordHidden()
        }
        ErrorBanner {
            objectName: "loginErrorBanner"
            textName: "loginErrorText"
            Layout.fillWidth: true
            visible: form.vm.errorMessage !== ""
            message: form.vm.errorMessage
        }
        SubmitButton {
            objectName: "loginSubmitButton"
            Layout.fillWidth: true
            Layout.topMargin: 4
            implicitHeight: 56
            busy: form.vm.busy
            text: AppTranslation.tr("Sign in to email", "Hyr në email")
            onClicked: form.vm.submit()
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
