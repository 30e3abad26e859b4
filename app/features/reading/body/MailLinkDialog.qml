import QtQuick
import QtQuick.Controls
import Vontari

// Asks before a link of a message body leaves the program: the address it really leads to and, when the
// link's text names another site, a warning. Open (or Enter) opens it; Cancel (or Escape) does nothing.
// The prompt (MailLinkPrompt) decides and holds every text; the dialog shows it while the prompt asks.
Popup {
    id: dialog
    property MailLinkPrompt prompt
    readonly property var texts: prompt ? prompt.texts : ({})

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    // No enter/exit animation: the dialog is there (and can be captured) as soon as it opens.
    enter: Transition {}
    exit: Transition {}
    anchors.centerIn: Overlay.overlay
    width: Math.min(460, (parent ? parent.width : 460) - 32)
    padding: 22
    background: Rectangle { radius: 16; color: Theme.surface }

    Connections {
        target: dialog.prompt
        function onQuestionChanged() {
            if (dialog.prompt.asking)
                dialog.open()
            else
                dialog.close()
        }
    }
    // Closed by Escape while still asking: that is Cancel.
    onClosed: if (prompt && prompt.asking) prompt.cancel()

    contentItem: Column {
        spacing: 12
        focus: true
        Keys.onReturnPressed: dialog.prompt.confirm()
        Keys.onEnterPressed: dialog.prompt.confirm()

        Text {
            objectName: "linkDialogTitle"
            width: parent.width
            wrapMode: Text.Wrap
            text: dialog.texts.title || ""
            color: Theme.text
            font.pixelSize: 18
            font.weight: Font.Bold
        }
        Text {
            width: parent.width
            wrapMode: Text.Wrap
            text: dialog.texts.lead || ""
            color: Theme.mutedText
            font.pixelSize: 14
        }
        Rectangle {
            width: parent.width
            height: address.implicitHeight + 20
            radius: 10
            color: Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.06)
            Text {
                id: address
                objectName: "linkDialogAddress"
                x: 10
                y: 10
                width: parent.width - 20
                // The address comes from the message: never read as markup.
                textFormat: Text.PlainText
                wrapMode: Text.WrapAnywhere
                maximumLineCount: 8
                elide: Text.ElideRight
                text: dialog.prompt ? dialog.prompt.destination : ""
                color: Theme.text
                font.pixelSize: 14
                font.family: "monospace"
            }
        }
        Rectangle {
            objectName: "linkDialogWarning"
            visible: dialog.prompt !== null && dialog.prompt.hostWarning
            width: parent.width
            height: visible ? warningRow.implicitHeight + 20 : 0
            radius: 10
            color: Theme.dark ? "#55160C" : "#FEF3F2"
            border.color: Theme.dark ? "#912018" : "#FECDCA"
            Row {
                id: warningRow
                x: 10
                y: 10
                width: parent.width - 20
                spacing: 8
                MaterialIcon {
                    id: warningIcon
                    name: "warning"
                    color: warningText.color
                    size: 18
                }
                Text {
                    id: warningText
                    objectName: "linkDialogWarningText"
                    width: warningRow.width - warningIcon.width - warningRow.spacing
                    textFormat: Text.PlainText
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                    maximumLineCount: 6
                    elide: Text.ElideRight
                    text: dialog.prompt ? dialog.prompt.warningText : ""
                    color: Theme.dark ? "#FDA29B" : "#B42318"
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
            }
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            PaneTextButton {
                objectName: "linkDialogCancel"
                text: dialog.texts.cancel || ""
                onClicked: dialog.prompt.cancel()
            }
            PaneTextButton {
                objectName: "linkDialogOpen"
                kind: "filled"
                text: dialog.texts.open || ""
                onClicked: dialog.prompt.confirm()
            }
        }
    }
}
