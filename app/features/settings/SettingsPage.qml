import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// The settings over the whole window: language, accounts, notifications, synchronisation, swipe options,
// appearance, privacy, blocked senders and About. Every choice is stored at once (no Save button) and the
// mailbox is told (`changedSettings`) so that it reads it again. The screens it leads to open above it.
FocusScope {
    id: page
    objectName: "settingsPage"
    required property VontariMailApp app
    signal back()
    // What changed for the mailbox: "preferences", "accounts" or "sync".
    signal changedSettings(string what)
    focus: true

    SettingsViewModel {
        id: vm
        objectName: "settingsViewModel"
        app: page.app
        albanian: AppTranslation.albanian
        onSnack: text => snackBar.show(text)
        onPreferencesSaved: page.changedSettings("preferences")
    }
    readonly property SettingsViewModel model: vm

    Rectangle { anchors.fill: parent; color: Theme.background }
    // Nothing of the screen below takes the pointer while this one is shown.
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
            title: AppTranslation.tr("Settings", "Cilësimet")
            onBack: page.back()
        }
        Flickable {
            id: flick
            objectName: "settingsFlick"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentHeight: sections.implicitHeight + 48
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            SettingsSections {
                id: sections
                model: vm
                x: Math.max(16, (flick.width - width) / 2)
                y: 24
                width: Math.min(720, flick.width - 32)
                onOpenAccounts: accounts.active = true
                onOpenSync: sync.active = true
                onOpenAbout: about.active = true
                onOpenSecurity: security.setSource(vm.securityPage, { app: page.app })
                onOpenBlocked: {
                    vm.loadBlockedSenders()
                    blocked.open()
                }
            }
        }
    }

    BusyIndicator {
        objectName: "settingsLoading"
        anchors.centerIn: parent
        running: vm.loading
        visible: running
    }

    // Closing it lets the mailbox reload its accounts and filters.
    BlockedSendersDialog {
        id: blocked
        model: vm
        onClosed: page.changedSettings("accounts")
    }

    SnackBar {
        id: snackBar
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        z: 5
    }

    // The screens the settings lead to, each above this one while shown.
    Loader {
        id: accounts
        objectName: "accountsLoader"
        anchors.fill: parent
        z: 10
        active: false
        sourceComponent: AccountsPage {
            app: page.app
            onAccountsEdited: page.changedSettings("accounts")
            onBack: Qt.callLater(() => {
                accounts.active = false
                page.forceActiveFocus()
            })
        }
        onLoaded: item.forceActiveFocus()
    }
    Loader {
        id: sync
        objectName: "syncSettingsLoader"
        anchors.fill: parent
        z: 10
        active: false
        sourceComponent: SyncSettingsPage {
            app: page.app
            onSaved: page.changedSettings("sync")
            onBack: Qt.callLater(() => {
                sync.active = false
                page.forceActiveFocus()
            })
        }
        onLoaded: item.forceActiveFocus()
    }
    Loader {
        id: about
        objectName: "aboutLoader"
        anchors.fill: parent
        z: 10
        active: false
        sourceComponent: AboutPage {
            app: page.app
            onBack: Qt.callLater(() => {
                about.active = false
                page.forceActiveFocus()
            })
        }
        onLoaded: item.forceActiveFocus()
    }

    // The client's security (PIN and lock), a screen of the lock's own, built while shown.
    Loader {
        id: security
        objectName: "securityLoader"
        anchors.fill: parent
        z: 10
        onLoaded: item.forceActiveFocus()
        Connections {
            target: security.item
            ignoreUnknownSignals: true
            function onBack() {
                Qt.callLater(() => {
                    security.source = ""
                    page.forceActiveFocus()
                })
            }
        }
    }

    Keys.onEscapePressed: page.back()
}
