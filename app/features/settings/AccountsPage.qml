import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// The accounts with their signatures: add one, edit a signature, remove an account from this computer.
FocusScope {
    id: page
    objectName: "accountsPage"
    required property VontariMailApp app
    signal back()
    // The account list changed: the mailbox reloads its accounts.
    signal accountsEdited()
    focus: true

    AccountsViewModel {
        id: vm
        app: page.app
        onSnack: text => snackBar.show(text)
        onAccountListChanged: page.accountsEdited()
        onCloseRequested: page.back()
    }
    readonly property AccountsViewModel model: vm

    Rectangle { anchors.fill: parent; color: Theme.background }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: wheel => wheel.accepted = true
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        SettingsTopBar {
            Layout.fillWidth: true
            title: AppTranslation.tr("Accounts", "Llogaritë")
            backName: "accountsBack"
            titleName: "accountsTitle"
            onBack: page.back()
            IconButton {
                objectName: "accountsAddIcon"
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                icon: "personAdd"
                tooltip: AppTranslation.tr("Add account", "Shto llogari")
                onClicked: addAccount.open()
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            BusyIndicator {
                objectName: "accountsLoading"
                anchors.centerIn: parent
                running: vm.loading || vm.removing
                visible: running
            }
            FilledButton {
                objectName: "accountsEmptyAdd"
                anchors.centerIn: parent
                visible: !vm.loading && vm.accounts.length === 0
                iconName: "personAdd"
                text: AppTranslation.tr("Add account", "Shto llogari")
                onClicked: addAccount.open()
            }
            ListView {
                id: list
                objectName: "accountsList"
                anchors.fill: parent
                anchors.topMargin: 16
                visible: !vm.loading
                clip: true
                spacing: 12
                bottomMargin: 88
                model: vm.accounts
                ScrollBar.vertical: ScrollBar {}
                delegate: AccountCard {
                    required property var modelData
                    required property int index
                    objectName: "accountCard" + index
                    x: Math.max(16, (list.width - width) / 2)
                    width: Math.min(720, list.width - 32)
                    email: modelData.email
                    initial: modelData.initial
                    signature: modelData.signature
                    onRemove: removeDialog.ask(modelData.email)
                    onEditSignature: signatureEditor.open(modelData.email)
                }
            }
        }
    }

    FilledButton {
        objectName: "accountsAdd"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        visible: vm.accounts.length > 0
        iconName: "personAdd"
        text: AppTranslation.tr("Add account", "Shto llogari")
        onClicked: addAccount.open()
    }

    RemoveAccountDialog {
        id: removeDialog
        onConfirmed: address => vm.removeAccount(address)
    }

    // A new dialog for every opening.
    Loader {
        id: addAccount
        active: false
        sourceComponent: AddAccountDialog {
            parent: page
            app: page.app
            onDone: added => {
                if (added) {
                    vm.reload()
                    page.accountsEdited()
                }
                Qt.callLater(() => addAccount.active = false)
            }
        }
        onLoaded: item.open()
        function open() {
            if (item)
                item.open()
            else
                active = true
        }
    }
    Loader {
        id: signatureEditor
        property string address: ""
        active: false
        sourceComponent: SignatureEditorDialog {
            parent: page
            app: page.app
            address: signatureEditor.address
            onDone: (saved, message) => {
                if (saved) {
                    vm.reload()
                    if (message !== "")
                        snackBar.show(message)
                }
                Qt.callLater(() => signatureEditor.active = false)
            }
        }
        onLoaded: item.open()
        function open(email) {
            address = email
            if (item)
                item.open()
            else
                active = true
        }
    }

    SnackBar {
        id: snackBar
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 88
        z: 5
    }

    Keys.onEscapePressed: page.back()
}
