import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// Asks before every account is signed out of this device.
Popup {
    id: dialog
    objectName: "signOutAllDialog"
    signal confirmed()
    modal: true
    // Takes the keyboard while open: Escape closes it, Tab stays inside.
    focus: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, (parent ? parent.width : 420) - 32)
    padding: 24
    // Shown and hidden at once.
    enter: Transition {}
    exit: Transition {}
    background: Rectangle { radius: 24; color: Theme.surface }

    contentItem: ColumnLayout {
        spacing: 16
        Text {
            objectName: "signOutAllTitle"
            Layout.fillWidth: true
            text: AppTranslation.tr("Sign out of all accounts", "Dil nga të gjitha llogaritë")
            wrapMode: Text.WordWrap
            font.pixelSize: 22
            color: Theme.text
        }
        Text {
            objectName: "signOutAllText"
            Layout.fillWidth: true
            text: AppTranslation.tr("All accounts will be removed from this device.",
                                    "Të gjitha llogaritë do të hiqen nga kjo pajisje.")
            wrapMode: Text.WordWrap
            font.pixelSize: 14
            color: Theme.mutedText
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            Rectangle {
                objectName: "signOutAllCancel"
                implicitWidth: cancelText.implicitWidth + 32
                implicitHeight: 40
                radius: 20
                color: "transparent"
                Text {
                    id: cancelText
                    anchors.centerIn: parent
                    text: AppTranslation.tr("Cancel", "Anulo")
                    color: Theme.primary
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
                MouseArea { anchors.fill: parent; onClicked: dialog.close() }
            }
            FilledButton {
                objectName: "signOutAllConfirm"
                text: AppTranslation.tr("Sign out of all", "Dil nga të gjitha")
                onClicked: {
                    dialog.close()
                    dialog.confirmed()
                }
            }
        }
    }
}
