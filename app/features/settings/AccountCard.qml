import QtQuick
import QtQuick.Layouts
import Vontari

// One account: its initial, its address, Remove, and its signature row.
Rectangle {
    id: card
    property string email: ""
    property string initial: ""
    property string signature: ""
    signal remove()
    signal editSignature()
    implicitHeight: column.implicitHeight + 8
    radius: 16
    color: Theme.surface
    border.color: Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.08)

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 4
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 12
            spacing: 12
            Rectangle {
                implicitWidth: 40
                implicitHeight: 40
                radius: 20
                color: Theme.primary
                Text {
                    anchors.centerIn: parent
                    text: card.initial
                    font.pixelSize: 18
                    font.weight: Font.Bold
                    color: Theme.primaryText
                }
            }
            Text {
                objectName: "accountEmail"
                Layout.fillWidth: true
                text: card.email
                elide: Text.ElideMiddle
                font.pixelSize: 15
                font.weight: Font.Bold
                color: Theme.text
            }
            IconButton {
                objectName: "accountRemove"
                icon: "delete"
                tooltip: AppTranslation.tr("Remove account", "Hiq llogarinë")
                onClicked: card.remove()
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.08)
        }
        SettingsEntryRow {
            objectName: "accountSignature"
            icon: "pen"
            title: AppTranslation.tr("Signature", "Firma")
            subtitle: card.signature !== "" ? card.signature
                                            : AppTranslation.tr("Not configured", "Nuk është vendosur")
            subtitleLines: 2
            onClicked: card.editSignature()
        }
    }
}
