import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// While a message waits to go: the countdown and Undo.
Rectangle {
    id: bar
    objectName: "composeUndoBar"
    required property ComposeViewModel model
    visible: bar.model.undoOpen
    radius: 10
    color: Theme.dark ? "#E6E1E5" : "#313033"
    implicitWidth: row.implicitWidth + 28
    implicitHeight: 52

    RowLayout {
        id: row
        anchors.centerIn: parent
        spacing: 16
        Spinner {
            implicitWidth: 18
            implicitHeight: 18
            lineWidth: 2
            color: Theme.dark ? "#313033" : "#F4EFF4"
        }
        Text {
            objectName: "composeUndoText"
            text: bar.model.undoText
            color: Theme.dark ? "#313033" : "#F4EFF4"
            font.pixelSize: 14
        }
        Button {
            font.capitalization: Font.MixedCase
            objectName: "composeUndo"
            flat: true
            text: AppTranslation.tr("Undo", "Anulo")
            onClicked: bar.model.undoSend()
        }
    }
}
