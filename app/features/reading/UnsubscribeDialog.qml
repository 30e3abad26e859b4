import QtQuick
import QtQuick.Controls
import Vontari

// Confirms unsubscribing from the open message's mailing list.
Popup {
    id: dialog
    property string senderLabel
    signal confirmed()

    modal: true
    // Takes the keyboard while open: Escape closes it, Tab stays inside.
    focus: true
    // No enter/exit animation: the dialog is there (and can be captured) as soon as it opens.
    enter: Transition {}
    exit: Transition {}
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, (parent ? parent.width : 420) - 32)
    padding: 22
    background: Rectangle { radius: 16; color: Theme.surface }

    contentItem: Column {
        spacing: 14
        Text {
            text: AppTranslation.tr("Unsubscribe?", "Të çregjistrohesh?")
            color: Theme.text
            font.pixelSize: 18
            font.weight: Font.Bold
        }
        Text {
            width: parent.width
            wrapMode: Text.Wrap
            text: AppTranslation.tr("You will stop receiving this list from " + dialog.senderLabel + ".",
                                    "Nuk do të marrësh më këtë listë nga " + dialog.senderLabel + ".")
            color: Theme.text
            font.pixelSize: 14
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            PaneTextButton {
                objectName: "unsubscribeCancel"
                text: AppTranslation.tr("Cancel", "Anulo")
                onClicked: dialog.close()
            }
            PaneTextButton {
                objectName: "unsubscribeConfirm"
                kind: "filled"
                text: AppTranslation.tr("Unsubscribe", "Çregjistrohu")
                onClicked: {
                    dialog.close()
                    dialog.confirmed()
                }
            }
        }
    }
}
