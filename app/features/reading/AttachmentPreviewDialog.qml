import QtQuick
import QtQuick.Controls
import Vontari

// A full-screen preview of an attachment: an image with pan and zoom, a PDF, or the bytes as UTF-8 text. An
// image is shown at most 1:1 and centred, a larger one fitted into the view and decoded at that size.
Popup {
    id: dialog
    property var preview: ({})
    signal saveRequested(int index)

    readonly property string kind: preview.kind || ""
    readonly property bool pdfFailed: pdfLoader.status === Loader.Error

    modal: true
    // Takes the keyboard while open: Escape closes it, Tab stays inside.
    focus: true
    // No enter/exit animation: the dialog is there (and can be captured) as soon as it opens.
    enter: Transition {}
    exit: Transition {}
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    background: Rectangle { color: Theme.background }

    contentItem: Item {
        Rectangle {
            id: bar
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 52
            color: Theme.surface
            PaneIconButton {
                id: closeButton
                objectName: "previewCloseButton"
                anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
                icon: "close"
                onClicked: dialog.close()
            }
            Text {
                objectName: "previewFileName"
                anchors { left: closeButton.right; leftMargin: 8; right: saveButton.left; rightMargin: 8
                          verticalCenter: parent.verticalCenter }
                text: dialog.preview.fileName || ""
                elide: Text.ElideMiddle
                color: Theme.text
                font.pixelSize: 16
                font.weight: Font.DemiBold
            }
            PaneIconButton {
                id: saveButton
                objectName: "previewSaveButton"
                anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                icon: "save"
                tip: AppTranslation.tr("Save", "Ruaj")
                onClicked: dialog.saveRequested(dialog.preview.index)
            }
        }
        Item {
            anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
            clip: true

            ImagePreviewFit {
                id: fit
                imageSize: dialog.kind === "image" && dialog.preview.imageSize ? dialog.preview.imageSize
                                                                                : Qt.size(0, 0)
                viewSize: Qt.size(imageView.width, imageView.height)
            }
            Flickable {
                id: imageView
                objectName: "previewImage"
                visible: dialog.kind === "image"
                anchors.fill: parent
                contentWidth: Math.max(width, image.width * image.scale)
                contentHeight: Math.max(height, image.height * image.scale)
                Image {
                    id: image
                    objectName: "previewImageItem"
                    anchors.centerIn: parent
                    asynchronous: true
                    source: fit.ready ? dialog.preview.source : ""
                    sourceSize: fit.sourceSize
                    width: fit.shownSize.width
                    height: fit.shownSize.height
                    transformOrigin: Item.Center
                }
                PinchHandler { target: image; minimumScale: 0.5; maximumScale: 8 }
                WheelHandler {
                    onWheel: (event) => {
                        image.scale = Math.max(0.5, Math.min(8, image.scale * (event.angleDelta.y > 0 ? 1.15 : 1 / 1.15)))
                    }
                }
            }
            Loader {
                id: pdfLoader
                anchors.fill: parent
                active: dialog.kind === "pdf"
                source: "PdfPreview.qml"
                onLoaded: {
                    item.documentId = dialog.preview.documentId
                    item.source = dialog.preview.source
                }
            }
            Text {
                visible: dialog.kind === "pdf" && dialog.pdfFailed
                anchors.centerIn: parent
                text: AppTranslation.tr("This PDF cannot be shown here. Use Open or Save.",
                                        "Ky PDF nuk shfaqet dot këtu. Përdor Hap ose Ruaj.")
                color: Theme.text
                font.pixelSize: 15
            }
            ScrollView {
                visible: dialog.kind === "text"
                anchors.fill: parent
                anchors.margins: 16
                TextArea {
                    objectName: "previewText"
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    text: dialog.kind === "text" ? (dialog.preview.text || "") : ""
                    color: Theme.text
                    font.family: "monospace"
                    background: null
                }
            }
        }
    }
}
