import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// The contact editor: six fields, filled from the contact when it opens. Save hands them to the view model,
// which checks the address and either closes the editor or says under the field why it was refused.
Popup {
    id: dialog
    objectName: "contactEditor"
    required property ContactsViewModel model
    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(520, (parent ? parent.width : 520) - 32)
    height: Math.min(implicitHeight, (parent ? parent.height : 640) - 32)
    padding: 24
    enter: Transition {}
    exit: Transition {}
    closePolicy: Popup.CloseOnEscape
    background: Rectangle { radius: 24; color: Theme.surface }
    visible: model.editorOpen
    onClosed: if (model.editorOpen) model.cancelEditor()
    onOpened: {
        nameField.text = model.editorName
        emailField.text = model.editorEmail
        companyField.text = model.editorCompany
        phoneField.text = model.editorPhone
        websiteField.text = model.editorWebsite
        notesField.text = model.editorNotes
        nameField.focusInput()
    }

    contentItem: ColumnLayout {
        spacing: 12
        Text {
            objectName: "contactEditorTitle"
            Layout.fillWidth: true
            text: dialog.model.editorIsNew ? AppTranslation.tr("New contact", "Kontakt i ri")
                                           : AppTranslation.tr("Edit contact", "Edito kontaktin")
            font.pixelSize: 22
            color: Theme.text
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            implicitHeight: fields.implicitHeight
            contentWidth: availableWidth
            ColumnLayout {
                id: fields
                width: parent.width
                spacing: 10
                ContactField {
                    id: nameField
                    objectName: "contactEditorName"
                    label: AppTranslation.tr("Name", "Emri")
                }
                ContactField {
                    id: emailField
                    objectName: "contactEditorEmail"
                    label: "Email"
                    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                    error: dialog.model.emailError
                    onEdited: dialog.model.emailEdited()
                }
                ContactField {
                    id: companyField
                    objectName: "contactEditorCompany"
                    label: AppTranslation.tr("Company", "Kompania")
                }
                ContactField {
                    id: phoneField
                    objectName: "contactEditorPhone"
                    label: AppTranslation.tr("Phone", "Telefoni")
                    inputMethodHints: Qt.ImhDialableCharactersOnly
                }
                ContactField {
                    id: websiteField
                    objectName: "contactEditorWebsite"
                    label: "Website"
                    inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                }
                ContactField {
                    id: notesField
                    objectName: "contactEditorNotes"
                    label: AppTranslation.tr("Notes", "Shënime")
                    lines: 3
                }
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            TextButton {
                objectName: "contactEditorCancel"
                text: AppTranslation.tr("Cancel", "Anulo")
                onClicked: dialog.model.cancelEditor()
            }
            FilledButton {
                objectName: "contactEditorSave"
                enabled: !dialog.model.saving
                text: AppTranslation.tr("Save", "Ruaj")
                onClicked: dialog.model.saveEditor(nameField.text, emailField.text, companyField.text,
                                                   phoneField.text, websiteField.text, notesField.text)
            }
        }
    }
}
