import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// The compose screen's app bar: Close, the title, Save draft and More options (new messages), the attach
// button and Send, which turns into a spinner while the message goes.
Rectangle {
    id: bar
    required property ComposeViewModel model
    signal close()
    signal attach()
    signal templates()
    signal editSignature()
    signal schedule()
    implicitHeight: 60
    color: Theme.surface

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 12
        spacing: 4
        IconButton {
            objectName: "composeClose"
            icon: "close"
            tooltip: AppTranslation.tr("Close", "Mbyll")
            enabled: !bar.model.sending
            onClicked: bar.close()
        }
        Text {
            objectName: "composeTitle"
            Layout.fillWidth: true
            Layout.leftMargin: 8
            text: bar.model.title
            elide: Text.ElideRight
            font.pixelSize: 20
            font.weight: Font.Bold
            color: Theme.text
        }
        IconButton {
            objectName: "composeSaveDraft"
            visible: bar.model.newMessage
            icon: "save"
            tooltip: AppTranslation.tr("Save draft", "Ruaj draftin")
            enabled: !bar.model.sending && !bar.model.savingDraft
            onClicked: bar.model.saveDraftNow()
        }
        IconButton {
            id: moreButton
            objectName: "composeMore"
            visible: bar.model.newMessage
            icon: "more"
            tooltip: AppTranslation.tr("More options", "Më shumë opsione")
            enabled: !bar.model.sending
            onClicked: moreMenu.popup(moreButton, 0, moreButton.height)
        }
        IconButton {
            objectName: "composeAttach"
            icon: "attach"
            tooltip: AppTranslation.tr("Attachment", "Bashkëngjitje")
            enabled: !bar.model.sending
            onClicked: bar.attach()
        }
        Button {
            font.capitalization: Font.MixedCase
            id: sendButton
            objectName: "composeSend"
            Layout.leftMargin: 4
            enabled: !bar.model.sending && !bar.model.savingDraft
            text: AppTranslation.tr("Send", "Dërgo")
            onClicked: bar.model.send()
            implicitHeight: 40
            leftPadding: 16
            rightPadding: 18
            background: Rectangle {
                radius: height / 2
                color: sendButton.enabled || bar.model.sending ? Theme.filledButton
                                                               : Qt.rgba(Theme.filledButton.r, Theme.filledButton.g, Theme.filledButton.b, 0.35)
            }
            contentItem: Row {
                spacing: 8
                Item {
                    width: 18
                    height: 18
                    anchors.verticalCenter: parent.verticalCenter
                    MaterialIcon {
                        anchors.centerIn: parent
                        visible: !bar.model.sending
                        name: "sent"
                        color: "white"
                        size: 18
                    }
                    Spinner {
                        objectName: "composeSendSpinner"
                        anchors.fill: parent
                        visible: bar.model.sending
                        lineWidth: 2
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: sendButton.text
                    color: "white"
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }
            }
        }
    }

    AppMenu {
        id: moreMenu
        objectName: "composeMoreMenu"
        MenuItem {
            objectName: "composeMenuTemplates"
            text: AppTranslation.tr("Templates", "Template")
            onTriggered: bar.templates()
        }
        MenuItem {
            objectName: "composeMenuEditSignature"
            text: AppTranslation.tr("Edit signature", "Ndrysho firmën")
            onTriggered: bar.editSignature()
        }
        MenuItem {
            objectName: "composeMenuSchedule"
            text: AppTranslation.tr("Schedule send", "Planifiko dërgimin")
            onTriggered: bar.schedule()
        }
        MenuSeparator {}
        MenuItem {
            objectName: "composeMenuDiscard"
            text: AppTranslation.tr("Discard draft", "Hidh draftin")
            onTriggered: bar.model.discardAndClose()
        }
    }
}
