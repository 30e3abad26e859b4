import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// A message with one button: why the email cannot go, or which files were not added.
Popup {
    id: dialog
    objectName: "composeNoticeDialog"
    property string title: ""
    property string text: ""
    property string button: ""
    function show(title, text, button) {
        dialog.title = title
        dialog.text = text
        dialog.button = button
        open()
    }
    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(460, (parent ? parent.width : 460) - 32)
    padding: 24
    background: Rectangle { radius: 24; color: Theme.surface }

    contentItem: ColumnLayout {
        spacing: 16
        Text {
            objectName: "composeNoticeTitle"
            Layout.fillWidth: true
            text: dialog.title
            wrapMode: Text.WordWrap
            font.pixelSize: 22
            color: Theme.text
        }
        Text {
            objectName: "composeNoticeText"
            Layout.fillWidth: true
            text: dialog.text
            wrapMode: Text.WordWrap
            font.pixelSize: 14
            color: Theme.mutedText
        }
        FilledButton {
            objectName: "composeNoticeOk"
            Layout.alignment: Qt.AlignRight
            text: dialog.button
            onClicked: dialog.close()
        }
    }
}
