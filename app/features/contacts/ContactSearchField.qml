import QtQuick
import QtQuick.Controls
import Vontari

// The contacts filter: a search icon, the field, and a clear button while it holds text.
Rectangle {
    id: box
    property alias text: field.text
    signal edited(string value)
    implicitHeight: 48
    radius: 24
    color: Theme.surface
    border.color: field.activeFocus ? Theme.primary : Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.15)

    MaterialIcon {
        id: searchIcon
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        name: "search"
        size: 20
        color: Theme.mutedText
    }
    TextField {
        id: field
        objectName: "contactsSearchField"
        anchors.left: searchIcon.right
        anchors.leftMargin: 8
        anchors.right: clear.visible ? clear.left : parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        placeholderText: AppTranslation.tr("Search contacts", "Kërko kontakte")
        background: Item {}
        color: Theme.text
        font.pixelSize: 15
        onTextEdited: box.edited(text)
    }
    IconButton {
        id: clear
        objectName: "contactsSearchClear"
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        visible: field.text !== ""
        icon: "close"
        tooltip: AppTranslation.tr("Clear search", "Pastro kërkimin")
        onClicked: {
            field.clear()
            box.edited("")
        }
    }
}
