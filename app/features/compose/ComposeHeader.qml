import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// The header card: From (a new message may change it), To with the CC/BCC toggle, CC and BCC when shown,
// and Subject.
Rectangle {
    id: card
    required property ComposeViewModel model
    implicitHeight: column.implicitHeight + 16
    radius: 16
    color: Theme.surface

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 8
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 2

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                Layout.preferredWidth: 64
                text: AppTranslation.tr("From", "Nga")
                color: Theme.mutedText
                font.pixelSize: 14
            }
            ComboBox {
                objectName: "composeFrom"
                Layout.fillWidth: true
                model: card.model.fromAddresses
                currentIndex: card.model.fromIndex
                enabled: card.model.canChangeFrom
                onActivated: index => card.model.changeSendingAccount(index)
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            RecipientAutocompleteField {
                objectName: "composeTo"
                Layout.fillWidth: true
                model: card.model
                label: AppTranslation.tr("To", "Për")
                text: card.model.to
                error: card.model.toError
                enabled: !card.model.sending
                onEdited: value => card.model.to = value
            }
            Button {
                font.capitalization: Font.MixedCase
                objectName: "composeCcBccToggle"
                Layout.alignment: Qt.AlignTop
                flat: true
                enabled: !card.model.sending
                text: card.model.showCcBcc ? AppTranslation.tr("Hide CC/BCC", "Fshih CC/BCC") : "CC/BCC"
                onClicked: card.model.showCcBcc = !card.model.showCcBcc
            }
        }
        RecipientAutocompleteField {
            objectName: "composeCc"
            visible: card.model.showCcBcc
            Layout.fillWidth: true
            model: card.model
            label: "CC"
            text: card.model.cc
            error: card.model.ccError
            enabled: !card.model.sending
            onEdited: value => card.model.cc = value
        }
        RecipientAutocompleteField {
            objectName: "composeBcc"
            visible: card.model.showCcBcc
            Layout.fillWidth: true
            model: card.model
            label: "BCC"
            text: card.model.bcc
            error: card.model.bccError
            enabled: !card.model.sending
            onEdited: value => card.model.bcc = value
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                Layout.preferredWidth: 64
                text: AppTranslation.tr("Subject", "Subjekti")
                color: Theme.mutedText
                font.pixelSize: 14
            }
            TextField {
                objectName: "composeSubjectInput"
                Layout.fillWidth: true
                text: card.model.subject
                enabled: !card.model.sending
                color: Theme.text
                font.pixelSize: 15
                background: null
                onTextEdited: card.model.subject = text
            }
        }
    }
}
