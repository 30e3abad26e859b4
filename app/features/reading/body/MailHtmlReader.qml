import QtQuick
import QtQuick.Controls
import Vontari

// The body of one open message: the reader's controls and either the web view (useWebView) or the native
// renderer, with plain-text mode and the large-message card. A new messageKey resets the reader and makes
// a new web view.
//
// Inputs: html, plainText, messageKey, blockRemoteImages, blockTrackingPixels, useWebView, compactToolbar,
// topInset, inlineResources — a list of maps {contentId, mimeType, dataBase64} (Base64 of the bytes) —
// viewState (the choices made for this message, taken over by a new reader for the same message) and
// confirmExternalLinks (the privacy preference: a link click asks first while it is on). A link that could
// not be opened comes out as linkFailed(message), for the screen to show.
// Whether the web view can be used here: MailHtmlSupport.isSupported.
Item {
    id: reader

    property string html
    property string plainText
    property string messageKey
    property bool blockRemoteImages: false
    property bool blockTrackingPixels: true
    property var inlineResources: []
    property bool useWebView: true
    property bool compactToolbar: false
    property real topInset: 0
    // The reader's choices for the open message, kept by whoever shows it in more than one layout.
    property var viewState: ({})
    property bool confirmExternalLinks: true
    // True once every input is set (the model reports its state from then on).
    property bool inputsSet: false

    signal scrolled(real offset)
    signal viewStateSaved(var state)
    signal linkFailed(string message)

    readonly property alias model: model
    readonly property bool narrow: (Window.width > 0 ? Window.width : width) < 620
    readonly property bool dark: model.themeMode === "dark"
    readonly property color boxColor: dark ? "#151719" : "white"
    readonly property color dividerColor: "#EAECF0"

    implicitHeight: useWebView ? 400 : nativeColumn.implicitHeight

    MailHtmlReaderModel {
        id: model
        objectName: "mailHtmlReaderModel"
        html: reader.html
        messageKey: reader.messageKey
        blockRemoteImages: reader.blockRemoteImages
        blockTrackingPixels: reader.blockTrackingPixels
        inlineResources: reader.inlineResources
        useWebView: reader.useWebView
        albanian: AppTranslation.albanian
        viewState: reader.viewState
        links.confirmExternalLinks: reader.confirmExternalLinks
        // Reported once the reader is complete: while its inputs arrive it starts from defaults first.
        onStateChanged: if (reader.inputsSet) reader.viewStateSaved(viewState)
    }
    Component.onCompleted: inputsSet = true

    Connections {
        target: model.links
        function onOpenFailed(message) { reader.linkFailed(message) }
    }
    MailLinkDialog {
        objectName: "mailLinkDialog"
        parent: Overlay.overlay
        prompt: model.links
    }

    // Web-view mode: optional compact toolbar, then the body filling the rest.
    Item {
        anchors.fill: parent
        visible: reader.useWebView

        ReaderCompactToolbar {
            id: compact
            objectName: "readerCompactToolbar"
            visible: reader.compactToolbar
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: visible ? implicitHeight : 0
            model: model
        }
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; top: compact.bottom }
            anchors.topMargin: reader.compactToolbar ? 6 : 0
            radius: 12
            border.color: reader.dividerColor
            color: reader.boxColor
            clip: true

            ScrollView {
                anchors.fill: parent
                anchors.margins: reader.narrow ? 10 : 16
                visible: model.plainTextMode
                PlainTextBody {
                    width: reader.width - (reader.narrow ? 20 : 32)
                    // Laid out only in plain-text mode: a hidden body of a large text costs whole layouts.
                    text: model.plainTextMode ? reader.plainText : ""
                    dark: reader.dark
                }
            }
            Loader {
                id: webLoader
                objectName: "readerWebLoader"
                anchors.fill: parent
                anchors.margins: 1
                visible: !model.plainTextMode
                active: reader.useWebView && model.webDocument.length > 0
                sourceComponent: webComponent
            }
        }
    }

    Component {
        id: webComponent
        MailHtmlView {
            objectName: "mail-html-" + reader.messageKey
            document: model.webDocument
            allowRemoteImages: model.loadRemoteImages
            topInset: reader.topInset
            onLink: (url, text) => model.links.activate(url, text)
            onScrolled: offset => reader.scrolled(offset)
            onFailedChanged: if (failed) model.webViewFailed = true
            fallback: Component {
                ScrollView {
                    id: fallbackScroll
                    anchors.fill: parent
                    anchors.margins: 12
                    NativeMailBody {
                        width: fallbackScroll.availableWidth
                        model: model
                        dark: reader.dark
                    }
                }
            }
        }
    }

    // A new message gets a new web view.
    Connections {
        target: model
        function onMessageKeyChanged() {
            if (webLoader.active) {
                webLoader.active = false
                webLoader.active = Qt.binding(() => reader.useWebView && model.webDocument.length > 0)
            }
        }
    }

    // Native mode: the full toolbar, then the body in a box that grows with it.
    Column {
        id: nativeColumn
        visible: !reader.useWebView
        width: reader.width
        spacing: 12

        ReaderFullToolbar {
            objectName: "readerFullToolbar"
            width: parent.width
            model: model
            narrow: reader.narrow
        }
        Rectangle {
            width: parent.width
            height: nativeBox.implicitHeight + 2 * nativeBox.padding
            radius: 14
            border.color: reader.dividerColor
            color: reader.boxColor

            Item {
                id: nativeBox
                readonly property real padding: reader.narrow ? 8 : 14
                x: padding
                y: padding
                width: parent.width - 2 * padding
                implicitHeight: model.plainTextMode ? plain.implicitHeight
                              : model.showsLargeCard ? card.implicitHeight : nativeBody.implicitHeight

                PlainTextBody {
                    id: plain
                    width: parent.width
                    visible: model.plainTextMode
                    text: model.plainTextMode ? reader.plainText : ""
                    dark: reader.dark
                }
                LargeMessageCard {
                    id: card
                    objectName: "readerLargeCard"
                    width: parent.width
                    visible: !model.plainTextMode && model.showsLargeCard
                    model: model
                    dark: reader.dark
                }
                NativeMailBody {
                    id: nativeBody
                    width: parent.width
                    visible: !model.plainTextMode && !model.showsLargeCard
                    model: visible ? model : null
                    dark: reader.dark
                }
            }
        }
    }
}
