import QtQuick
import QtQuick.Controls
import Vontari

// One contact of the list: avatar with initials, name or address, details, and a menu (a star for
// favourites). A divider closes it.
Item {
    id: row
    required property int index
    required property string title
    required property string subtitle
    required property string initials
    required property string email
    required property string label
    required property bool favorite
    signal open()
    signal toggleFavorite()
    signal edit()
    signal remove()
    objectName: "contactRow" + index
    implicitHeight: 68

    Rectangle {
        anchors.fill: parent
        color: area.containsMouse ? Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.05) : "transparent"
    }
    PressArea {
        id: area
        name: row.title
        onActivated: row.open()
    }
    Rectangle {
        id: avatar
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 40
        radius: 20
        color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.14)
        Text {
            anchors.centerIn: parent
            text: row.initials
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Theme.primary
        }
    }
    Column {
        anchors.left: avatar.right
        anchors.leftMargin: 14
        anchors.right: menuButton.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            objectName: "contactRowTitle"
            width: parent.width
            text: row.title
            elide: Text.ElideRight
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Theme.text
        }
        Text {
            objectName: "contactRowSubtitle"
            width: parent.width
            visible: text !== ""
            text: row.subtitle
            elide: Text.ElideRight
            font.pixelSize: 13
            color: Theme.mutedText
        }
    }
    IconButton {
        id: menuButton
        objectName: "contactRowMenuButton"
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        icon: row.favorite ? "star" : "more"
        color: row.favorite ? "#F59E0B" : Theme.text
        tooltip: AppTranslation.tr("More options", "Më shumë opsione")
        onClicked: menu.popup(menuButton, 0, menuButton.height)
    }
    AppMenu {
        id: menu
        objectName: "contactRowMenu"
        MenuItem {
            objectName: "contactRowFavorite"
            text: row.favorite ? AppTranslation.tr("Remove favorite", "Hiq nga të preferuarat")
                               : AppTranslation.tr("Add favorite", "Shto te të preferuarat")
            onTriggered: row.toggleFavorite()
        }
        MenuItem {
            objectName: "contactRowEdit"
            text: AppTranslation.tr("Edit", "Edito")
            onTriggered: row.edit()
        }
        MenuItem {
            objectName: "contactRowDelete"
            text: AppTranslation.tr("Delete", "Fshi")
            onTriggered: row.remove()
        }
    }
    Rectangle {
        anchors.left: avatar.right
        anchors.leftMargin: 14
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.08)
    }
}
