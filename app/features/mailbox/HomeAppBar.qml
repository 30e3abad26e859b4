import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// The app bar of the medium and narrow layouts: the drawer button, the page title, Search, Refresh and
// the "More options" menu with Settings and Sign out of all.
Rectangle {
    id: bar
    property string title: ""
    property bool refreshEnabled: true
    signal menu()
    signal search()
    signal refresh()
    signal settings()
    signal signOutAll()
    implicitHeight: 60
    color: Theme.surface

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 4
        IconButton {
            objectName: "appBarMenu"
            icon: "menu"
            onClicked: bar.menu()
        }
        Text {
            objectName: "appBarTitle"
            Layout.fillWidth: true
            Layout.leftMargin: 8
            text: bar.title
            elide: Text.ElideRight
            font.pixelSize: 20
            font.weight: Font.Bold
            color: Theme.text
        }
        IconButton {
            objectName: "appBarSearch"
            icon: "search"
            tooltip: AppTranslation.tr("Search", "Kërko")
            onClicked: bar.search()
        }
        IconButton {
            objectName: "appBarRefresh"
            icon: "refresh"
            enabled: bar.refreshEnabled
            tooltip: AppTranslation.tr("Refresh", "Rifresko")
            onClicked: bar.refresh()
        }
        IconButton {
            id: more
            objectName: "appBarMore"
            icon: "more"
            tooltip: AppTranslation.tr("More options", "Më shumë opsione")
            onClicked: moreMenu.open()
            AppMenu {
                id: moreMenu
                objectName: "appBarMoreMenu"
                y: more.height
                MenuItem {
                    objectName: "moreSettings"
                    text: AppTranslation.tr("Settings", "Cilësimet")
                    onTriggered: bar.settings()
                }
                MenuItem {
                    id: signOutItem
                    objectName: "moreSignOutAll"
                    text: AppTranslation.tr("Sign out of all", "Dil nga të gjitha")
                    onTriggered: bar.signOutAll()
                    contentItem: Text {
                        text: signOutItem.text
                        color: "#B3261E"
                        font.pixelSize: 14
                        verticalAlignment: Text.AlignVCenter
                        leftPadding: 4
                    }
                }
            }
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.08)
    }
}
