import QtQuick
import QtQuick.Controls
import Vontari

// The body's editor. Files dragged over it show the drop overlay; dropped ones are attached.
Rectangle {
    id: area
    required property ComposeViewModel model
    readonly property alias body: input
    property bool dragHover: false
    radius: 16
    color: Theme.surface

    function wrap(before, after) {
        area.model.wrapSelection(input.selectionStart, input.selectionEnd, before, after)
    }

    ScrollView {
        anchors.fill: parent
        anchors.margins: 6
        TextArea {
            id: input
            objectName: "composeBodyInput"
            text: area.model.body
            enabled: !area.model.sending
            placeholderText: AppTranslation.tr("Write your message...", "Shkruaj mesazhin...")
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            color: Theme.text
            font.pixelSize: 15
            background: null
            onTextChanged: if (text !== area.model.body) area.model.body = text
            // Ctrl+Enter sends from the editor too (the editor may keep the key from the page's shortcut).
            Keys.onReturnPressed: event => {
                if (event.modifiers & Qt.ControlModifier)
                    area.model.send()
                else
                    event.accepted = false
            }
            Keys.onEnterPressed: event => {
                if (event.modifiers & Qt.ControlModifier)
                    area.model.send()
                else
                    event.accepted = false
            }
        }
    }

    DropArea {
        objectName: "composeDropArea"
        anchors.fill: parent
        onEntered: drag => {
            area.dragHover = drag.hasUrls
            drag.accepted = drag.hasUrls
        }
        onExited: area.dragHover = false
        onDropped: drop => {
            area.dragHover = false
            if (drop.hasUrls) {
                area.model.addFiles(drop.urls)
                drop.accept(Qt.CopyAction)
            }
        }
    }

    Rectangle {
        objectName: "composeDropOverlay"
        anchors.fill: parent
        visible: area.dragHover
        radius: area.radius
        color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.12)
        border.width: 2
        border.color: Theme.primary
        Column {
            anchors.centerIn: parent
            spacing: 8
            MaterialIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "dropFiles"
                color: Theme.primary
                size: 36
            }
            Text {
                text: AppTranslation.tr("Drop files to attach them", "Lëshoji skedarët për t’i bashkëngjitur")
                color: Theme.primary
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
        }
    }
}
