import QtQuick
import QtQuick.Layouts
import Vontari

// Above the list while rows are ticked: close, the count, Select all / Select none and the bulk actions.
Rectangle {
    id: bar
    required property MailHomeViewModel vm
    property bool roomy: true // at least 700 wide: "Select all" as a labelled button
    implicitHeight: 52
    radius: 14
    color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.10)

    readonly property string selectText: vm.allChecked ? AppTranslation.tr("Select none", "Asnjë")
                                                       : AppTranslation.tr("Select all", "Zgjidh të gjitha")

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        spacing: 0
        IconButton {
            objectName: "selectionClose"
            icon: "close"
            onClicked: bar.vm.clearSelection()
        }
        Text {
            objectName: "selectionCount"
            text: bar.vm.checkedCount
            font.pixelSize: 16
            font.weight: Font.Bold
            color: Theme.text
            Layout.leftMargin: 4
            Layout.rightMargin: 8
        }
        Rectangle {
            objectName: "selectAllButton"
            visible: bar.roomy
            implicitHeight: 32
            implicitWidth: selectLabel.implicitWidth + 20
            radius: 16
            color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.14)
            Text {
                id: selectLabel
                anchors.centerIn: parent
                text: bar.selectText
                color: Theme.primary
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
            PressArea { name: bar.selectText; onActivated: bar.vm.selectAllOrNone() }
        }
        IconButton {
            objectName: "selectAllIcon"
            visible: !bar.roomy
            icon: "check"
            tooltip: bar.selectText
            onClicked: bar.vm.selectAllOrNone()
        }
        Item { Layout.fillWidth: true }
        Repeater {
            model: [
                { name: "archive", icon: "archive", en: "Archive", sq: "Arkivo" },
                { name: "delete", icon: "delete", en: "Delete", sq: "Fshi" },
                { name: "markRead", icon: "read", en: "Mark read", sq: "Shëno të lexuar" },
                { name: "markUnread", icon: "unread", en: "Mark unread", sq: "Shëno pa lexuar" },
                { name: "flag", icon: "flag", en: "Add flag", sq: "Shto flamur" },
                { name: "unflag", icon: "flag", en: "Remove flag", sq: "Hiq flamurin" },
                { name: "move", icon: "move", en: "Move", sq: "Zhvendos" }
            ]
            delegate: IconButton {
                required property var modelData
                objectName: "selection_" + modelData.name
                icon: modelData.icon
                tooltip: AppTranslation.tr(modelData.en, modelData.sq)
                onClicked: bar.vm.messageAction(modelData.name)
            }
        }
    }
}
