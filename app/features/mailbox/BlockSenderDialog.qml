import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// "Block sender?" with the sender's address; Block confirms, Cancel and Escape do nothing.
Popup {
    id: dialog
    objectName: "blockSenderDialog"
    signal confirmed()
    function show(title, text, cancel, block) {
        titleText.text = title
        bodyText.text = text
        cancelButton.text = cancel
        blockButton.text = block
        open()
    }
    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, (parent ? parent.width : 420) - 32)
    padding: 24
    enter: Transition {}
    exit: Transition {}
    background: Rectangle { radius: 24; color: Theme.surface }

    contentItem: ColumnLayout {
        spacing: 16
        Text {
            id: titleText
            objectName: "blockSenderTitle"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            font.pixelSize: 22
            color: Theme.text
        }
        Text {
            id: bodyText
            objectName: "blockSenderText"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            font.pixelSize: 14
            color: Theme.mutedText
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            TextButton {
                id: cancelButton
                objectName: "blockSenderCancel"
                onClicked: dialog.close()
            }
            FilledButton {
                id: blockButton
                objectName: "blockSenderConfirm"
                onClicked: {
                    dialog.close()
                    dialog.confirmed()
                }
            }
        }
    }
}
