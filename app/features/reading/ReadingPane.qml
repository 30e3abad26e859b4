import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Vontari

// The reading pane: the open message with its toolbar, header, body and reply buttons, or the empty pane.
// In the narrow layout (mobile) it replaces the list and shows Back.
Item {
    id: pane
    property ReadingPaneModel model
    property bool mobile: false
    signal back()

    // Each layout shows the model's one reader: its choices for the message go from one layout to the next.
    readonly property bool webMode: model && model.hasHtml && model.reader.useWebView
    readonly property real screenHeight: Window.height > 0 ? Window.height : height

    Binding { target: pane.model; property: "albanian"; value: AppTranslation.albanian; when: pane.model !== null }

    EmptyReadingPane {
        objectName: "readingEmpty"
        anchors.fill: parent
        visible: !pane.model || !pane.model.hasItem
    }

    Item {
        id: content
        objectName: "readingContent"
        anchors.fill: parent
        visible: pane.model && pane.model.hasItem

        ReadingToolbar {
            id: toolbar
            objectName: "readingToolbar"
            anchors { left: parent.left; right: parent.right; top: parent.top }
            model: pane.model
            mobile: pane.mobile
            onBack: pane.back()
        }
        Rectangle {
            id: divider
            anchors { left: parent.left; right: parent.right; top: toolbar.bottom }
            height: 1
            color: Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.12)
        }
        Rectangle {
            id: progress
            objectName: "readingProgress"
            anchors { left: parent.left; right: parent.right; top: divider.bottom }
            height: pane.model && pane.model.opening ? 2 : 0
            visible: height > 0
            color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.2)
            clip: true
            Rectangle {
                width: parent.width / 3
                height: parent.height
                color: Theme.primary
                NumberAnimation on x {
                    running: progress.visible
                    from: -progress.width / 3; to: progress.width
                    duration: 1200; loops: Animation.Infinite
                }
            }
        }

        Item {
            id: body
            anchors { left: parent.left; right: parent.right; top: progress.bottom; bottom: parent.bottom }
            anchors.leftMargin: pane.mobile ? 12 : 20
            anchors.rightMargin: pane.mobile ? 12 : 20

            Loader {
                anchors.fill: parent
                active: content.visible && pane.webMode && !pane.model.readerDetailsExpanded
                sourceComponent: overlayLayout
            }
            Loader {
                anchors.fill: parent
                active: content.visible && pane.webMode && pane.model.readerDetailsExpanded
                sourceComponent: expandedLayout
            }
            Loader {
                anchors.fill: parent
                active: content.visible && !pane.webMode
                sourceComponent: columnLayout
            }
        }
    }

    // Web view, details collapsed: the reader fills the pane under a header that slides away while reading.
    Component {
        id: overlayLayout
        Item {
            MailHtmlReader {
                objectName: "readingReader"
                anchors { left: parent.left; right: parent.right; top: parent.top; bottom: overlayReplies.top }
                anchors.bottomMargin: 10
                model: pane.model.reader
                topInset: pane.model.readerHeaderHeight
                onScrolled: (offset) => pane.model.onReaderScroll(offset)
            }
            Rectangle {
                id: overlayHeader
                objectName: "readingHeaderOverlay"
                width: parent.width
                height: Math.min(overlayFlick.contentHeight + 16, pane.screenHeight * 0.3)
                y: pane.model.readerHeaderHidden ? -1.05 * height : 0
                Behavior on y { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
                color: Theme.background
                enabled: !pane.model.readerHeaderHidden
                // Measured after the frame's layout, not while the layout is being built.
                function reportHeight() { pane.model.setHeaderHeight(height) }
                onHeightChanged: Qt.callLater(reportHeight)
                Component.onCompleted: Qt.callLater(reportHeight)
                Rectangle {
                    anchors { left: parent.left; right: parent.right; top: parent.bottom }
                    height: 3
                    visible: !pane.model.readerHeaderHidden
                    gradient: Gradient {
                        GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.08) }
                        GradientStop { position: 1; color: "transparent" }
                    }
                }
                Flickable {
                    id: overlayFlick
                    anchors { fill: parent; topMargin: 12; bottomMargin: 4 }
                    contentHeight: overlayHeaderColumn.implicitHeight
                    clip: true
                    ReadingHeader {
                        id: overlayHeaderColumn
                        objectName: "readingHeader"
                        width: overlayFlick.width
                        model: pane.model
                        mobile: pane.mobile
                        onAttachmentAction: (index, action) => pane.runAttachmentAction(index, action)
                        onUnsubscribeRequested: pane.askUnsubscribe()
                    }
                }
            }
            ReplyButtons {
                id: overlayReplies
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom; bottomMargin: 12 }
                model: pane.model
                mobile: pane.mobile
            }
        }
    }

    // Web view, details expanded: the header (at most 45 % of the screen) above the reader.
    Component {
        id: expandedLayout
        Item {
            Flickable {
                id: expandedFlick
                anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: 12 }
                height: Math.min(contentHeight, pane.screenHeight * 0.45)
                contentHeight: expandedHeader.implicitHeight
                clip: true
                ReadingHeader {
                    id: expandedHeader
                    objectName: "readingHeader"
                    width: expandedFlick.width
                    model: pane.model
                    mobile: pane.mobile
                    onAttachmentAction: (index, action) => pane.runAttachmentAction(index, action)
                    onUnsubscribeRequested: pane.askUnsubscribe()
                }
            }
            MailHtmlReader {
                objectName: "readingReader"
                anchors { left: parent.left; right: parent.right; top: expandedFlick.bottom; topMargin: 10
                          bottom: expandedReplies.top; bottomMargin: 10 }
                model: pane.model.reader
                compactToolbar: true
            }
            ReplyButtons {
                id: expandedReplies
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom; bottomMargin: 12 }
                model: pane.model
                mobile: pane.mobile
            }
        }
    }

    // No web view (or no HTML): one scrolling column with header, body and reply buttons.
    Component {
        id: columnLayout
        Flickable {
            id: columnFlick
            contentHeight: column.implicitHeight + 24
            clip: true
            ScrollBar.vertical: ScrollBar {}
            Column {
                id: column
                y: 12
                width: columnFlick.width
                spacing: 14
                ReadingHeader {
                    objectName: "readingHeader"
                    width: parent.width
                    model: pane.model
                    mobile: pane.mobile
                    onAttachmentAction: (index, action) => pane.runAttachmentAction(index, action)
                    onUnsubscribeRequested: pane.askUnsubscribe()
                }
                Text {
                    objectName: "readingBodyLoading"
                    visible: !pane.model.hasHtml && pane.model.bodyLoading
                    text: AppTranslation.tr("Loading…", "Duke u ngarkuar…")
                    color: Theme.mutedText
                    font.pixelSize: 15
                }
                PlainTextBody {
                    objectName: "readingPlainBody"
                    visible: !pane.model.hasHtml && !pane.model.bodyLoading
                    width: parent.width
                    lineHeight: 1.55
                    color: Theme.text
                    font.pixelSize: 15
                    text: pane.model.plainText
                }
                MailHtmlReader {
                    objectName: "readingReader"
                    visible: pane.model.hasHtml
                    width: parent.width
                    height: implicitHeight
                    model: pane.model.reader
                }
                // 28 between the body and the reply buttons: the column's spacing, then the rest above them.
                Item {
                    width: parent.width
                    implicitHeight: columnReplies.implicitHeight + columnReplies.y
                    ReplyButtons {
                        id: columnReplies
                        y: 28 - column.spacing
                        width: parent.width
                        model: pane.model
                        mobile: pane.mobile
                    }
                }
            }
        }
    }

    UnsafeAttachmentDialog {
        id: unsafeDialog
        objectName: "unsafeAttachmentDialog"
        parent: Overlay.overlay
        onConfirmed: (index, action) => pane.model.confirmAttachmentAction(index, action)
    }
    UnsubscribeDialog {
        id: unsubscribeDialog
        objectName: "unsubscribeDialog"
        parent: Overlay.overlay
        senderLabel: pane.model ? pane.model.senderLabel : ""
        onConfirmed: pane.model.requestAction("unsubscribe")
    }
    AttachmentPreviewDialog {
        id: previewDialog
        objectName: "attachmentPreviewDialog"
        parent: Overlay.overlay
        onSaveRequested: (index) => pane.runAttachmentAction(index, "save")
    }
    FileDialog {
        id: saveDialog
        property int attachmentIndex: -1
        fileMode: FileDialog.SaveFile
        title: pane.model ? pane.model.saveDialogTitle : ""
        acceptLabel: AppTranslation.tr("Save", "Ruaj")
        rejectLabel: AppTranslation.tr("Cancel", "Anulo")
        onAccepted: pane.model.saveAttachment(attachmentIndex, selectedFile)
        onRejected: pane.model.saveAttachment(attachmentIndex, "")
    }
    Connections {
        target: pane.model
        function onPreviewReady(preview) {
            previewDialog.preview = preview
            previewDialog.open()
        }
        function onAttachmentConfirmationNeeded(index, action) {
            unsafeDialog.fileName = pane.model.suggestedFileName(index)
            unsafeDialog.reasons = pane.model.attachmentReasons(index)
            unsafeDialog.risk = pane.model.attachmentRiskWarning(index)
            unsafeDialog.attachmentIndex = index
            unsafeDialog.action = action
            unsafeDialog.open()
        }
        function onSaveLocationNeeded(index) {
            saveDialog.attachmentIndex = index
            saveDialog.currentFolder = pane.model.saveFolder
            saveDialog.selectedFile = saveDialog.currentFolder + "/" + pane.model.suggestedFileName(index)
            saveDialog.open()
        }
    }

    // The model decides whether a blocked attachment asks first and where a save goes.
    function runAttachmentAction(index, action) {
        model.requestAttachmentAction(index, action)
    }
    function askUnsubscribe() {
        unsubscribeDialog.open()
    }
}
