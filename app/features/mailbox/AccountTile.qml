import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// One account in the sidebar: avatar, address, unread count, the account menu and the chevron; expanded,
// its folders with the account's Unread row after the inbox. The account menu opens from its button and
// from a right click on the tile.
ColumnLayout {
    id: tile
    required property var account // {email, initial, color, unread, expanded, selected, unreadSelected, folders}
    property int index: 0
    signal openInbox(string email)
    signal toggleExpanded(string email)
    signal openFolder(string email, string path)
    signal openUnread(string email)
    signal editSignature(string email)
    spacing: 2

    Rectangle {
        objectName: "accountTile" + tile.index
        Layout.fillWidth: true
        implicitHeight: 54
        radius: 12
        color: tile.account.selected ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.16)
                                     : (area.containsMouse ? Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.05)
                                                           : "transparent")
        PressArea {
            id: area
            name: tile.account.email
            onActivated: tile.openInbox(tile.account.email)
        }
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.RightButton
            onClicked: mouse => accountMenu.popup()
        }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 4
            spacing: 10
            Rectangle {
                width: 38
                height: 38
                radius: 19
                color: tile.account.color
                Text {
                    anchors.centerIn: parent
                    text: tile.account.initial
                    color: "white"
                    font.pixelSize: 16
                    font.weight: Font.Bold
                }
            }
            Text {
                Layout.fillWidth: true
                text: tile.account.email
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 13
                font.weight: tile.account.selected ? Font.Bold : Font.Medium
                color: tile.account.selected ? Theme.primary : Theme.text
            }
            CountBadge { count: tile.account.unread; strong: tile.account.selected }
            Item {
                objectName: "accountMenuButton" + tile.index
                width: 28
                height: 32
                MaterialIcon {
                    anchors.centerIn: parent
                    name: "more"
                    color: Theme.mutedText
                    size: 20
                }
                PressArea {
                    name: AppTranslation.tr("Account options", "Opsionet e llogarisë")
                    onActivated: accountMenu.popup(parent, 0, parent.height)
                }
                AppMenu {
                    id: accountMenu
                    objectName: "accountMenu" + tile.index
                    MenuItem {
                        objectName: "accountMenuSignature" + tile.index
                        text: AppTranslation.tr("Signature", "Firma")
                        onTriggered: tile.editSignature(tile.account.email)
                    }
                }
            }
            Item {
                objectName: "accountChevron" + tile.index
                width: 32
                height: 32
                MaterialIcon {
                    anchors.centerIn: parent
                    name: "chevron"
                    color: Theme.mutedText
                    rotation: tile.account.expanded ? 180 : 0
                    Behavior on rotation { NumberAnimation { duration: 180 } }
                }
                PressArea {
                    name: tile.account.expanded ? AppTranslation.tr("Hide folders", "Fshih folderët")
                                                : AppTranslation.tr("Show folders", "Shfaq folderët")
                    onActivated: tile.toggleExpanded(tile.account.email)
                }
            }
        }
    }

    Repeater {
        model: tile.account.expanded ? tile.account.folders : []
        delegate: ColumnLayout {
            id: folderItem
            required property var modelData
            required property int index
            Layout.fillWidth: true
            spacing: 2
            FolderRow {
                objectName: "folderRow_" + folderItem.modelData.path
                Layout.fillWidth: true
                icon: folderItem.modelData.icon
                label: folderItem.modelData.label
                unseen: folderItem.modelData.unseen
                selectable: folderItem.modelData.selectable
                highlighted: folderItem.modelData.selected
                onClicked: tile.openFolder(tile.account.email, folderItem.modelData.path)
            }
            FolderRow {
                objectName: "accountUnreadRow" + tile.index
                // Directly after the first inbox row.
                visible: folderItem.modelData.isInbox && tile.firstInboxIndex === folderItem.index
                Layout.fillWidth: true
                icon: "unread"
                label: AppTranslation.tr("Unread", "Të palexuara")
                unseen: tile.account.unread
                highlighted: tile.account.unreadSelected
                onClicked: tile.openUnread(tile.account.email)
            }
        }
    }

    readonly property int firstInboxIndex: {
        const folders = account.folders
        for (let i = 0; i < folders.length; ++i) {
            if (folders[i].isInbox)
                return i
        }
        return -1
    }
}
