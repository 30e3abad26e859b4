import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// The attached files, one card each (name, size, remove) in a row that scrolls sideways.
ListView {
    id: strip
    // Named so: a list view's own model is the list of attachments.
    required property ComposeViewModel compose
    implicitHeight: 84
    orientation: ListView.Horizontal
    spacing: 10
    leftMargin: 12
    rightMargin: 12
    clip: true
    model: strip.compose.attachments
    delegate: Rectangle {
        id: card
        required property var modelData
        required property int index
        objectName: "composeAttachment" + index
        width: 235
        height: 72
        y: (ListView.view.height - height) / 2
        radius: 14
        color: Theme.surface
        border.width: 1
        border.color: Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.12)
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 4
            spacing: 8
            MaterialIcon { name: "attach"; color: Theme.primary; size: 22 }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    objectName: "composeAttachmentName"
                    Layout.fillWidth: true
                    text: card.modelData.name
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    color: Theme.text
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
                Text {
                    objectName: "composeAttachmentSize"
                    text: card.modelData.size
                    color: Theme.mutedText
                    font.pixelSize: 12
                }
            }
            IconButton {
                objectName: "composeAttachmentRemove"
                icon: "close"
                tooltip: AppTranslation.tr("Remove", "Hiq")
                enabled: !strip.compose.sending
                onClicked: strip.compose.removeAttachment(card.index)
            }
        }
    }
}
