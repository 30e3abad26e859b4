import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// The row of formatting buttons under the header (scrolls sideways when narrow): attach, the markers that
// wrap the selection or go in at the cursor, emoji, the delivery options, the signature switch, and how the
// draft stands.
Flickable {
    id: bar
    required property ComposeViewModel model
    // The body's editor, whose selection the buttons work on.
    property Item body: null
    signal attach()
    signal editSignature()
    implicitHeight: 48
    contentWidth: row.implicitWidth + 24
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    function wrap(before, after) {
        if (bar.body)
            bar.model.wrapSelection(bar.body.selectionStart, bar.body.selectionEnd, before, after)
    }
    function insert(text) {
        if (bar.body)
            bar.model.insertAtCursor(bar.body.selectionStart, text)
    }

    RowLayout {
        id: row
        x: 12
        height: parent.height
        spacing: 2
        enabled: !bar.model.sending

        IconButton { objectName: "composeToolAttach"; icon: "attach"; tooltip: AppTranslation.tr("Attachment", "Bashkëngjitje"); onClicked: bar.attach() }
        IconButton { objectName: "composeToolBold"; icon: "bold"; tooltip: AppTranslation.tr("Bold", "Trashë"); onClicked: bar.wrap("**", "**") }
        IconButton { objectName: "composeToolItalic"; icon: "italic"; tooltip: AppTranslation.tr("Italic", "Pjerrët"); onClicked: bar.wrap("_", "_") }
        IconButton { objectName: "composeToolUnderline"; icon: "underline"; tooltip: AppTranslation.tr("Underline", "Nënvizim"); onClicked: bar.wrap("<u>", "</u>") }
        IconButton { objectName: "composeToolStrike"; icon: "strike"; tooltip: AppTranslation.tr("Strikethrough", "Vijë në mes"); onClicked: bar.wrap("~~", "~~") }
        IconButton { objectName: "composeToolQuote"; icon: "quote"; tooltip: AppTranslation.tr("Quote", "Citim"); onClicked: bar.insert("> ") }
        IconButton { objectName: "composeToolNumbered"; icon: "numbered"; tooltip: AppTranslation.tr("Numbered list", "Listë me numra"); onClicked: bar.insert("1. ") }
        IconButton { objectName: "composeToolEmoji"; icon: "emoji"; tooltip: "Emoji"; onClicked: bar.insert("😊") }
        IconButton {
            id: optionsButton
            objectName: "composeToolOptions"
            icon: "tune"
            tooltip: AppTranslation.tr("Delivery options", "Opsionet e dërgimit")
            onClicked: optionsMenu.popup(optionsButton, 0, optionsButton.height)
        }
        IconButton { objectName: "composeToolBulleted"; icon: "bulleted"; tooltip: AppTranslation.tr("Bulleted list", "Listë me pika"); onClicked: bar.insert("• ") }
        Button {
            font.capitalization: Font.MixedCase
            objectName: "composeSignatureButton"
            flat: true
            text: !bar.model.hasSignature ? AppTranslation.tr("Add signature", "Shto firmë")
                  : bar.model.signatureEnabled ? AppTranslation.tr("Signature: on", "Firma: aktive")
                  : AppTranslation.tr("Signature: off", "Firma: joaktive")
            onClicked: {
                if (bar.model.hasSignature)
                    bar.model.signatureEnabled = !bar.model.signatureEnabled
                else
                    bar.editSignature()
            }
        }
        Row {
            visible: bar.model.draftStatus !== ""
            spacing: 6
            Layout.leftMargin: 8
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: bar.model.draftStatusDone ? "cloudDone" : "cloudUpload"
                color: Theme.mutedText
                size: 18
            }
            Text {
                objectName: "composeDraftStatus"
                anchors.verticalCenter: parent.verticalCenter
                text: bar.model.draftStatus
                color: Theme.mutedText
                font.pixelSize: 13
            }
        }
    }

    AppMenu {
        id: optionsMenu
        objectName: "composeOptionsMenu"
        MenuItem {
            objectName: "composePriorityLow"
            checkable: true
            checked: bar.model.priority === "low"
            text: AppTranslation.tr("Low priority", "Prioritet i ulët")
            onTriggered: bar.model.priority = "low"
        }
        MenuItem {
            objectName: "composePriorityNormal"
            checkable: true
            checked: bar.model.priority === "normal"
            text: AppTranslation.tr("Normal priority", "Prioritet normal")
            onTriggered: bar.model.priority = "normal"
        }
        MenuItem {
            objectName: "composePriorityHigh"
            checkable: true
            checked: bar.model.priority === "high"
            text: AppTranslation.tr("High priority", "Prioritet i lartë")
            onTriggered: bar.model.priority = "high"
        }
        MenuSeparator {}
        MenuItem {
            objectName: "composeReadReceipt"
            checkable: true
            checked: bar.model.readReceipt
            text: AppTranslation.tr("Read receipt", "Konfirmim leximi")
            onTriggered: bar.model.readReceipt = !bar.model.readReceipt
        }
        MenuItem {
            objectName: "composeDeliveryReceipt"
            checkable: true
            checked: bar.model.deliveryReceipt
            text: AppTranslation.tr("Delivery receipt", "Konfirmim dorëzimi")
            onTriggered: bar.model.deliveryReceipt = !bar.model.deliveryReceipt
        }
    }
}
