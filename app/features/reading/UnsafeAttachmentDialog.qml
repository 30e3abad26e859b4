import QtQuick
import QtQuick.Controls
import Vontari

// Asks before an action on an attachment whose security report blocks it; only Continue goes on.
Popup {
    id: dialog
    property string fileName
    property var reasons: []
    // What opening the file risks, in one sentence.
    property string risk
    property int attachmentIndex: -1
    property string action
    signal confirmed(int index, string action)

    modal: true
    // Takes the keyboard while open: Escape closes it, Tab stays inside.
    focus: true
    // No enter/exit animation: the dialog is there (and can be captured) as soon as it opens.
    enter: Transition {}
    exit: Transition {}
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, (parent ? parent.width : 420) - 32)
    padding: 22
    background: Rectangle { radius: 16; color: Theme.surface }

    contentItem: Column {
        spacing: 12
        MaterialIcon {
            name: "warning"
            color: "#D92D20"
            size: 32
        }
        Text {
            objectName: "unsafeAttachmentTitle"
            width: parent.width
            wrapMode: Text.Wrap
            text: AppTranslation.tr("Potentially unsafe attachment", "Attachment potencialisht i pasigurt")
            color: Theme.text
            font.pixelSize: 18
            font.weight: Font.Bold
        }
        Text {
            objectName: "unsafeAttachmentName"
            width: parent.width
            wrapMode: Text.WrapAnywhere
            text: dialog.fileName
            color: Theme.text
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
        Repeater {
            model: dialog.reasons
            delegate: Text {
                required property string modelData
                width: dialog.availableWidth
                wrapMode: Text.Wrap
                text: "• " + modelData
                color: Theme.text
                font.pixelSize: 14
            }
        }
        Text {
            objectName: "unsafeAttachmentRisk"
            visible: dialog.risk.length > 0
            width: parent.width
            wrapMode: Text.Wrap
            text: dialog.risk
            color: "#D92D20"
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            PaneTextButton {
                objectName: "unsafeAttachmentCancel"
                text: AppTranslation.tr("Cancel", "Anulo")
                onClicked: dialog.close()
            }
            PaneTextButton {
                objectName: "unsafeAttachmentContinue"
                kind: "filled"
                text: AppTranslation.tr("Continue", "Vazhdo")
                onClicked: {
                    dialog.close()
                    dialog.confirmed(dialog.attachmentIndex, dialog.action)
                }
            }
        }
    }
}
