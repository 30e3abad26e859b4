import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// The name of a new template, starting with the subject.
Popup {
    id: dialog
    objectName: "composeTemplateNameDialog"
    signal saved(string name)
    function ask(initial) {
        nameField.text = initial
        open()
        nameField.forceActiveFocus()
    }
    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, (parent ? parent.width : 420) - 32)
    padding: 24
    background: Rectangle { radius: 24; color: Theme.surface }

    contentItem: ColumnLayout {
        spacing: 16
        Text {
            Layout.fillWidth: true
            text: AppTranslation.tr("Template name", "Emri i template-it")
            font.pixelSize: 22
            color: Theme.text
        }
        TextField {
            id: nameField
            objectName: "composeTemplateNameInput"
            Layout.fillWidth: true
            color: Theme.text
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            Button {
                font.capitalization: Font.MixedCase
                objectName: "composeTemplateNameCancel"
                flat: true
                text: AppTranslation.tr("Cancel", "Anulo")
                onClicked: dialog.close()
            }
            FilledButton {
                objectName: "composeTemplateNameSave"
                enabled: nameField.text.trim() !== ""
                text: AppTranslation.tr("Save", "Ruaj")
                onClicked: {
                    dialog.close()
                    dialog.saved(nameField.text)
                }
            }
        }
    }
}
