import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// The signature editor of one account: a plain-text tab and an HTML tab. Emits done(saved, message) once
// the signature was saved (message: the words for the snack bar) or the user cancelled; the opener destroys
// the dialog (each opening is a new one).
Popup {
    id: dialog
    objectName: "signatureEditorDialog"
    required property VontariMailApp app
    required property string address
    readonly property SignatureEditorViewModel vm: model
    signal done(bool saved, string message)

    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(560, (parent ? parent.width : 560) - 32)
    padding: 24
    closePolicy: model.saving ? Popup.NoAutoClose : Popup.CloseOnEscape
    onOpened: textField.forceActiveFocus()
    // Escape closes like Cancel.
    onClosed: if (!finishing) model.cancel()
    property bool finishing: false
    readonly property color fieldFill: Theme.dark ? "#2A2631" : "#F1F2F7"

    SignatureEditorViewModel {
        id: model
        app: dialog.app
        address: dialog.address
        onLoaded: {
            textField.text = model.text
            htmlField.text = model.html
        }
        onFinished: (saved, message) => {
            dialog.finishing = true
            dialog.close()
            dialog.done(saved, message)
        }
    }

    background: Rectangle {
        radius: 24
        color: Theme.dark ? "#1E1B24" : "white"
        border.width: Theme.dark ? 1 : 0
        border.color: Qt.rgba(1, 1, 1, 0.08)
    }
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }

    contentItem: ColumnLayout {
        implicitHeight: 340
        spacing: 10

        Label {
            objectName: "signatureTitle"
            Layout.fillWidth: true
            text: AppTranslation.tr("Signature", "Firma") + " - " + dialog.address
            elide: Text.ElideMiddle
            color: Theme.text
            font.pixelSize: 20
            font.weight: Font.Bold
        }

        TabBar {
            id: tabs
            objectName: "signatureTabs"
            Layout.fillWidth: true
            background: null
            TabButton {
                objectName: "signatureTextTab"
                text: AppTranslation.tr("Text", "Tekst")
            }
            TabButton {
                objectName: "signatureHtmlTab"
                text: "HTML"
            }
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: tabs.currentIndex

            SignatureField {
                id: textPage
                field: textField
                help: AppTranslation.tr("Shown while writing and in plain-text emails.",
                                        "Shfaqet kur shkruan dhe në email-et tekst.")
                helpName: "signatureTextHelp"
                fill: dialog.fieldFill
                TextArea {
                    id: textField
                    objectName: "signatureTextField"
                    enabled: !model.loading && !model.saving
                    placeholderText: AppTranslation.tr("Name\nCompany\nPhone", "Emri\nKompania\nTelefoni")
                    wrapMode: TextArea.Wrap
                    color: Theme.text
                    font.pixelSize: 14
                    background: null
                }
            }
            SignatureField {
                field: htmlField
                help: AppTranslation.tr(
                          "Paste the HTML of the signature (a whole page also works).\nImages: https:// links or embedded images.",
                          "Ngjit HTML-në e firmës (pranohet edhe një faqe e plotë).\nImazhet: lidhje https:// ose imazhe të përfshira.")
                helpName: "signatureHtmlHelp"
                fill: dialog.fieldFill
                TextArea {
                    id: htmlField
                    objectName: "signatureHtmlField"
                    enabled: !model.loading && !model.saving
                    placeholderText: AppTranslation.tr(
                                         "<table><tr><td><img src=\"https://...\" width=\"120\"></td>\n<td><b>Name</b><br>Company</td></tr></table>",
                                         "<table><tr><td><img src=\"https://...\" width=\"120\"></td>\n<td><b>Emri</b><br>Kompania</td></tr></table>")
                    wrapMode: TextArea.WrapAnywhere
                    textFormat: TextEdit.PlainText
                    color: Theme.text
                    font.family: "monospace"
                    font.pixelSize: 13
                    background: null
                }
            }
        }

        Label {
            objectName: "signatureError"
            Layout.fillWidth: true
            visible: model.errorText !== ""
            text: model.errorText
            wrapMode: Text.WordWrap
            color: "#B3261E"
            font.pixelSize: 13
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            TextButton {
                objectName: "signatureCancel"
                enabled: !model.saving
                text: AppTranslation.tr("Cancel", "Anulo")
                onClicked: model.cancel()
            }
            FilledButton {
                objectName: "signatureSave"
                enabled: !model.loading && !model.saving
                text: model.saving ? AppTranslation.tr("Saving…", "Duke ruajtur…") : AppTranslation.tr("Save", "Ruaj")
                onClicked: model.save(textField.text, htmlField.text)
            }
        }
    }
}
