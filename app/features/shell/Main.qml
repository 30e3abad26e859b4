import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vontari

// The root screen: an optional update bar above the one screen the gate chose, and the app lock above
// everything (the mailbox and every screen and dialog opened over it stay as they were below it).
Item {
    id: root
    objectName: "root"
    required property VontariMailApp app

    Binding { target: AppTranslation; property: "albanian"; value: root.app.albanian }
    Binding { target: Theme; property: "dark"; value: root.app.dark }
    Binding { target: Theme; property: "primary"; value: root.app.primaryColor }
    Binding { target: Theme; property: "secondary"; value: root.app.secondaryColor }
    Binding { target: Theme; property: "primaryText"; value: root.app.onPrimaryColor }
    Binding { target: Theme; property: "filledButton"; value: root.app.filledButtonColor }
    Binding { target: Theme; property: "background"; value: root.app.backgroundColor }
    Binding { target: Theme; property: "surface"; value: root.app.surfaceColor }
    Binding { target: Theme; property: "text"; value: root.app.textColor }

    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    Material.background: Theme.background
    Material.foreground: Theme.text

    Rectangle {
        anchors.fill: parent
        color: Theme.background
        Behavior on color { ColorAnimation { duration: Theme.animationMs } }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        UpdateBar {
            Layout.fillWidth: true
            visible: root.app.updateBarVisible
            appTitle: root.app.appTitle
            appVersion: root.app.appVersion
            releaseNotes: root.app.releaseNotes
            onUpdateClicked: root.app.openUpdateBarDownload()
            onCloseClicked: root.app.dismissUpdate()
        }

        Loader {
            id: screen
            objectName: "screen"
            Layout.fillWidth: true
            Layout.fillHeight: true
            property string gate: root.app.gate
            // Nothing of the mailbox is drawn while the lock covers it.
            visible: gate !== "appLock"
            sourceComponent: {
                switch (gate) {
                case "splash": return splash
                case "maintenance": return maintenance
                case "updateRequired": return updateRequired
                case "signIn": return signIn
                case "mailbox": return mailbox
                case "appLock": return mailbox
                default: return placeholder
                }
            }
        }
    }

    // Above every popup of the screens below: modal, so no click, key or shortcut reaches them.
    Popup {
        id: appLock
        objectName: "appLock"
        parent: Overlay.overlay
        x: 0
        y: 0
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        z: 1000
        modal: true
        focus: true
        closePolicy: Popup.NoAutoClose
        padding: 0
        enter: Transition {}
        exit: Transition {}
        visible: root.app.gate === "appLock"
        background: Rectangle { color: Theme.background }
        Overlay.modal: Rectangle { color: Theme.background }
        contentItem: Loader {
            objectName: "appLockLoader"
            active: appLock.visible
            focus: true
            sourceComponent: AppLockPage { app: root.app }
        }
    }

    Component {
        id: splash
        SplashPage { appTitle: root.app.appTitle; faviconUrl: root.app.faviconUrl; version: root.app.displayVersion }
    }
    Component {
        id: maintenance
        MaintenancePage { appTitle: root.app.appTitle; faviconUrl: root.app.faviconUrl }
    }
    Component {
        id: updateRequired
        UpdateRequiredPage {
            appTitle: root.app.appTitle
            faviconUrl: root.app.faviconUrl
            minimumVersion: root.app.minimumVersion
            onUpdateClicked: root.app.openUpdateDownload()
        }
    }
    Component {
        id: signIn
        LoginPage { app: root.app }
    }
    Component {
        id: mailbox
        MailHomePage { app: root.app }
    }
    Component {
        id: placeholder
        GatePlaceholder { gate: screen.gate }
    }
}
