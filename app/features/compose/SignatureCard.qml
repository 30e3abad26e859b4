import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// The signature of the sending account: whether it goes with the message, its edit button and, while on,
// how it will look.
Rectangle {
    id: card
    required property ComposeViewModel model
    property real maxPreviewHeight: 200
    property bool canEdit: true
    signal edit()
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
                objectName: "composeSignatureEnabled"
                checked: card.model.signatureEnabled
                enabled: !card.model.sending
                onToggled: card.model.signatureEnabled = checked
            }
            Text {
                objectName: "composeSignatureTitle"
                Layout.fillWidth: true
                text: AppTranslation.tr("Signature", "Firma") + " – " + card.model.fromAddress
                elide: Text.ElideRight
                color: Theme.text
                font.pixelSize: 14
            }
            IconButton {
                objectName: "composeSignatureEdit"
                visible: card.canEdit
                icon: "pen"
                tooltip: AppTranslation.tr("Edit signature", "Ndrysho firmën")
                enabled: !card.model.sending
                onClicked: card.edit()
            }
        }
        HtmlPreview {
            objectName: "composeSignaturePreview"
            visible: card.model.signatureEnabled
            Layout.fillWidth: true
            html: card.model.signaturePreview
            maxHeight: card.maxPreviewHeight
        }
    }
}
