import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// The earlier message under a reply or a forward: whether it goes with the message, and a preview of it
// on request.
Rectangle {
    id: card
    required property ComposeViewModel model
    property real maxPreviewHeight: 300
    property bool previewOpen: false
    implicitHeight: column.implicitHeight + 16
    radius: 16
    color: Theme.surface

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 8
        spacing: 4
        RowLayout {
            Layout.fillWidth: true
            CheckBox {
                objectName: "composeIncludeQuote"
                checked: card.model.includeQuote
                enabled: !card.model.sending
                onToggled: card.model.includeQuote = checked
            }
            Text {
                objectName: "composeQuoteLabel"
                Layout.fillWidth: true
                text: card.model.forward
                      ? AppTranslation.tr("Include the forwarded email (with its design)",
                                          "Përfshi email-in e përcjellë (me dizajnin e tij)")
                      : AppTranslation.tr("Include the original email (with its design)",
                                          "Përfshi email-in origjinal (me dizajnin e tij)")
                wrapMode: Text.WordWrap
                color: Theme.text
                font.pixelSize: 14
            }
            IconButton {
                objectName: "composeQuoteToggle"
                icon: card.previewOpen ? "chevronUp" : "chevron"
                tooltip: card.previewOpen ? AppTranslation.tr("Hide", "Fshih") : AppTranslation.tr("Show", "Shfaq")
                onClicked: card.previewOpen = !card.previewOpen
            }
        }
        Loader {
            Layout.fillWidth: true
            active: card.previewOpen
            visible: active
            sourceComponent: HtmlPreview {
                objectName: "composeQuotePreview"
                html: card.model.quotePreview
                maxHeight: card.maxPreviewHeight
            }
        }
    }
}
