import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// The blocked senders, sorted, each with Unblock; the empty list says how to block one.
Popup {
    id: dialog
    objectName: "blockedSendersDialog"
    required property SettingsViewModel model
    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, (parent ? parent.width : 420) - 32)
    padding: 24
    enter: Transition {}
    exit: Transition {}
    background: Rectangle { radius: 24; color: Theme.surface }

    contentItem: ColumnLayout {
        spacing: 12
        Text {
            Layout.fillWidth: true
            text: AppTranslation.tr("Blocked senders", "Dërguesit e bllokuar")
            wrapMode: Text.WordWrap
            font.pixelSize: 22
            color: Theme.text
        }
        Text {
            objectName: "blockedEmpty"
            visible: dialog.model.blockedSenders.length === 0
            Layout.fillWidth: true
            text: AppTranslation.tr("No blocked senders. Block one from the message menu or with a swipe.",
                                    "Asnjë dërgues i bllokuar. Blloko nga menyja e mesazhit ose me swipe.")
            wrapMode: Text.WordWrap
            font.pixelSize: 14
            color: Theme.mutedText
        }
        ListView {
            objectName: "blockedList"
            visible: dialog.model.blockedSenders.length > 0
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, 320)
            clip: true
            model: dialog.model.blockedSenders
            delegate: RowLayout {
                required property string modelData
                required property int index
                objectName: "blockedRow" + index
                width: ListView.view.width
                height: 48
                Text {
                    objectName: "blockedAddress"
                    Layout.fillWidth: true
                    text: modelData
                    elide: Text.ElideMiddle
                    font.pixelSize: 14
                    color: Theme.text
                }
                TextButton {
                    objectName: "blockedUnblock"
                    text: AppTranslation.tr("Unblock", "Zhblloko")
                    onClicked: dialog.model.unblock(modelData)
                }
            }
        }
        TextButton {
            objectName: "blockedClose"
            Layout.alignment: Qt.AlignRight
            text: AppTranslation.tr("Close", "Mbyll")
            onClicked: dialog.close()
        }
    }
}
