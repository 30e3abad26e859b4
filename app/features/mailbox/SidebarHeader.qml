import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// The sidebar's first row: the logo, then "+" with New message and Add email account.
RowLayout {
    id: header
    property string lightUrl: ""
    property string darkUrl: ""
    property string appTitle: ""
    signal newMessage()
    signal addAccount()
    spacing: 8

    SidebarLogo {
        Layout.fillWidth: true
        lightUrl: header.lightUrl
        darkUrl: header.darkUrl
        appTitle: header.appTitle
    }
    IconButton {
        id: plus
        objectName: "sidebarNewButton"
        icon: "plus"
        tonal: true
        color: Theme.primary
        tooltip: AppTranslation.tr("New", "E re")
        onClicked: newMenu.open()
        AppMenu {
            id: newMenu
            objectName: "sidebarNewMenu"
            y: plus.height
            MenuItem {
                objectName: "menuNewMessage"
                text: AppTranslation.tr("New message", "Mesazh i ri")
                onTriggered: header.newMessage()
            }
            MenuItem {
                objectName: "menuAddAccount"
                text: AppTranslation.tr("Add email account", "Shto llogari email")
                onTriggered: header.addAccount()
            }
        }
    }
}
