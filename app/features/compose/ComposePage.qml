import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Vontari

// The compose screen over the whole window: the app bar, the header fields, the attachments, the toolbar,
// the body (files dropped on it are attached), the signature and quote cards, and the undo bar while a
// message waits to go. Ctrl+Enter sends, Escape asks to close, Ctrl+B/I/U wrap the selection.
FocusScope {
    id: page
    objectName: "composePage"
    required property ComposeViewModel model
    // For the signature editor; without it the screen offers no editing of the signature.
    property VontariMailApp app: null
    focus: true

    Binding { target: page.model; property: "albanian"; value: AppTranslation.albanian }

    Connections {
        target: page.model
        function onSnack(text) { snackBar.show(text) }
        function onSendRefused(title, text) { notice.show(title, text, AppTranslation.tr("OK", "Në rregull")) }
        function onFilesRejected(title, text, button) { notice.show(title, text, button) }
        function onConfirmSend(title, text) { confirm.ask(title, text) }
        function onCloseConfirmation() { closeDialog.open() }
        function onBodyCursor(position) {
            editor.body.forceActiveFocus()
            editor.body.cursorPosition = position
        }
    }

    Rectangle { anchors.fill: parent; color: Theme.background }
    // Nothing of the screen below takes the pointer while this one is shown.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: wheel => wheel.accepted = true
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ComposeAppBar {
            Layout.fillWidth: true
            model: page.model
            onClose: page.model.requestClose()
            onAttach: fileDialog.open()
            onTemplates: templates.open()
            onEditSignature: page.editSignature()
            onSchedule: schedule.ask(page.model.defaultScheduleTime())
        }

        ComposeHeader {
            Layout.fillWidth: true
            Layout.margins: 12
            Layout.bottomMargin: 0
            model: page.model
        }

        Rectangle {
            objectName: "composeSendError"
            visible: page.model.sendError !== ""
            Layout.fillWidth: true
            Layout.topMargin: 8
            implicitHeight: sendErrorText.implicitHeight + 20
            color: "#B3261E"
            Text {
                id: sendErrorText
                objectName: "composeSendErrorText"
                anchors.fill: parent
                anchors.margins: 10
                text: page.model.sendError
                wrapMode: Text.WordWrap
                color: "white"
                font.pixelSize: 13
            }
        }

        AttachmentStrip {
            visible: page.model.attachments.length > 0
            Layout.fillWidth: true
            Layout.topMargin: 8
            compose: page.model
        }

        ComposeToolbar {
            Layout.fillWidth: true
            Layout.topMargin: 4
            model: page.model
            body: editor.body
            onAttach: fileDialog.open()
            onEditSignature: page.editSignature()
        }

        ComposeBody {
            id: editor
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 120
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            model: page.model
        }

        SignatureCard {
            visible: page.model.hasSignature
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.topMargin: 8
            model: page.model
            maxPreviewHeight: Math.min(200, page.height * 0.22)
            canEdit: page.app !== null
            onEdit: page.editSignature()
        }

        QuoteCard {
            visible: page.model.hasQuote
            Layout.fillWidth: true
            Layout.margins: 12
            Layout.topMargin: 8
            model: page.model
            maxPreviewHeight: Math.min(300, page.height * 0.22)
        }
        Item { Layout.preferredHeight: page.model.hasQuote ? 0 : 12 }
    }

    UndoSendBar {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        z: 5
        model: page.model
    }

    SnackBar {
        id: snackBar
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 88
        z: 6
    }

    FileDialog {
        id: fileDialog
        objectName: "composeFileDialog"
        fileMode: FileDialog.OpenFiles
        title: AppTranslation.tr("Attachment", "Bashkëngjitje")
        onAccepted: page.model.addFiles(selectedFiles)
    }

    ComposeNoticeDialog { id: notice }

    ComposeConfirmDialog {
        id: confirm
        onConfirmed: page.model.sendAnyway()
    }

    ComposeCloseDialog {
        id: closeDialog
        scheduledEdit: page.model.editingScheduled
        onDiscard: page.model.discardAndClose()
        onSave: page.model.saveAndClose()
    }

    TemplatesSheet {
        id: templates
        model: page.model
        onSaveCurrent: templateName.ask(page.model.subject.trim())
    }

    TemplateNameDialog {
        id: templateName
        onSaved: name => page.model.saveCurrentAsTemplate(name)
    }

    ScheduleDialog {
        id: schedule
        onChosen: when => page.model.scheduleSend(when)
    }

    // The signature editor of the sending account, a new dialog for every opening.
    Loader {
        id: signatureEditor
        objectName: "composeSignatureEditorLoader"
        active: false
        sourceComponent: SignatureEditorDialog {
            parent: page
            app: page.app
            address: page.model.fromAddress
            onDone: (saved, message) => {
                if (saved) {
                    page.model.signatureEdited()
                    if (message !== "")
                        snackBar.show(message)
                }
                Qt.callLater(() => signatureEditor.active = false)
            }
        }
        onLoaded: item.open()
    }
    function editSignature() {
        if (page.app && !page.model.sending)
            signatureEditor.active = true
    }

    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        enabled: page.visible && !page.model.sending
        onActivated: page.model.send()
    }
    Shortcut {
        sequence: "Ctrl+B"
        enabled: page.visible && !page.model.sending
        onActivated: editor.wrap("**", "**")
    }
    Shortcut {
        sequence: "Ctrl+I"
        enabled: page.visible && !page.model.sending
        onActivated: editor.wrap("_", "_")
    }
    Shortcut {
        sequence: "Ctrl+U"
        enabled: page.visible && !page.model.sending
        onActivated: editor.wrap("<u>", "</u>")
    }
    Keys.onEscapePressed: page.model.requestClose()
}
