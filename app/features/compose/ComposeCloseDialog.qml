import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// Closing a message that holds something: stay, throw it away, or keep it in Drafts. For a scheduled
// email being edited: stay, drop the changes, or keep them for the time it is scheduled.
Popup {
    id: dialog
    objectName: "composeCloseDialog"
    property bool scheduledEdit: false
    signal discard()
    signal save()
    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(480, (parent ? parent.width : 480) - 32)
    padding: 24
    background: Rectangle { radius: 24; color: Theme.surface }

    contentItem: ColumnLayout {
        spacing: 16
        Text {
            objectName: "composeCloseTitle"
            Layout.fillWidth: true
            text: dialog.scheduledEdit ? AppTranslation.tr("Keep your changes?", "Të ruhen ndryshimet?")
                                       : AppTranslation.tr("Close message?", "Mbyll mesazhin?")
            wrapMode: Text.WordWrap
            font.pixelSize: 22
            color: Theme.text
        }
        Text {
            objectName: "composeCloseText"
            Layout.fillWidth: true
            text: dialog.scheduledEdit
                  ? AppTranslation.tr("The email stays scheduled for the same time, with or without them.",
                                      "Emaili mbetet i planifikuar për të njëjtën kohë, me ose pa to.")
                  : AppTranslation.tr("Save it in Drafts to finish it later, here or in another app.",
                                      "Ruaje te Drafts për ta përfunduar më vonë, këtu ose në një app tjetër.")
            wrapMode: Text.WordWrap
            font.pixelSize: 14
            color: Theme.mutedText
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            Button {
                font.capitalization: Font.MixedCase
                objectName: "composeCloseCancel"
                flat: true
                text: AppTranslation.tr("Cancel", "Anulo")
                onClicked: dialog.close()
            }
            Button {
                font.capitalization: Font.MixedCase
                objectName: "composeCloseDiscard"
                flat: true
                text: dialog.scheduledEdit ? AppTranslation.tr("Discard changes", "Hidh ndryshimet")
                                           : AppTranslation.tr("Discard", "Hidh")
                onClicked: {
                    dialog.close()
                    dialog.discard()
                }
            }
            FilledButton {
                objectName: "composeCloseSave"
                text: dialog.scheduledEdit ? AppTranslation.tr("Save changes", "Ruaj ndryshimet")
                                           : AppTranslation.tr("Save draft", "Ruaj draftin")
                onClicked: {
                    dialog.close()
                    dialog.save()
                }
            }
        }
    }
}
