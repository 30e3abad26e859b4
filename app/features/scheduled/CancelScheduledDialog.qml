import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// Asks before a scheduled email is cancelled, naming it by its subject.
Popup {
    id: dialog
    objectName: "cancelScheduledDialog"
    property string messageId: ""
    property string subject: ""
    signal confirmed(string id)
    function ask(id, subjectText) {
        messageId = id
        subject = subjectText
        open()
    }
    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, (parent ? parent.width : 420) - 32)
    padding: 24
    enter: Transition {}
    exit: Transition {}
    background: Rectangle { radius: 24; color: Theme.surface }

    contentItem: ColumnLayout {
        spacing: 16
        Text {
            Layout.fillWidth: true
            text: AppTranslation.tr("Cancel this scheduled email?", "Të anulohet ky email i planifikuar?")
            wrapMode: Text.WordWrap
            font.pixelSize: 22
            color: Theme.text
        }
        Text {
            objectName: "cancelScheduledText"
            Layout.fillWidth: true
            text: AppTranslation.tr("“%1” will not be sent, and it is removed from this device.",
                                    "“%1” nuk do të dërgohet dhe hiqet nga kjo pajisje.").arg(dialog.subject)
            wrapMode: Text.WordWrap
            font.pixelSize: 14
            color: Theme.mutedText
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            Button {
                objectName: "cancelScheduledKeep"
                flat: true
                text: AppTranslation.tr("Keep", "Mbaje")
                onClicked: dialog.close()
            }
            FilledButton {
                objectName: "cancelScheduledConfirm"
                text: AppTranslation.tr("Cancel email", "Anulo email-in")
                onClicked: {
                    dialog.close()
                    dialog.confirmed(dialog.messageId)
                }
            }
        }
    }
}
