import QtQuick
import QtQuick.Controls
import Vontari

// The body of one open message: the reader's controls and either the web view (the model's useWebView) or
// the native renderer, with plain-text mode and the large-message card. The reader model holds the
// message, the reader's choices for it and the processed body; whoever shows the message owns it (the
// reading pane has one for all its layouts). A new message key makes a new web view.
//
// Inputs besides the model: compactToolbar, topInset. Whether the web view can be used here:
// MailHtmlSupport.isSupported.
Item {
    id: reader

    required property MailHtmlReaderModel model
    property bool compactToolbar: false
    property real topInset: 0

    signal scrolled(real offset)

    readonly property bool useWebView: reader.model !== null && reader.model.useWebView
    readonly property bool narrow: (Window.width > 0 ? Window.width : width) < 620
    readonly property bool dark: reader.model !== null && reader.model.themeMode === "dark"
    readonly property color boxColor: dark ? "#151719" : "white"
    readonly property color dividerColor: "#EAECF0"

    implicitHeight: useWebView ? 400 : nativeColumn.implicitHeight

    MailLinkDialog {
        objectName: "mailLinkDialog"
        parent: Overlay.overlay
        prompt: reader.model ? reader.model.links : null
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
            model: reader.model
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
                visible: reader.model.plainTextMode
                PlainTextBody {
                    width: reader.width - (reader.narrow ? 20 : 32)
                    // Laid out only in plain-text mode: a hidden body of a large text costs whole layouts.
                    text: reader.model.plainTextMode ? reader.model.plainText : ""
                    dark: reader.dark
                }
            }
            Loader {
                id: webLoader
                objectName: "readerWebLoader"
                anchors.fill: parent
                anchors.margins: 1
                visible: !reader.model.plainTextMode
                active: reader.useWebView && reader.model.webDocument.length > 0
                sourceComponent: webComponent
            }
        }
    }

    Component {
        id: webComponent
        MailHtmlView {
            objectName: "mail-html-" + reader.model.messageKey
            document: reader.model.webDocument
            allowRemoteImages: reader.model.loadRemoteImages
            topInset: reader.topInset
            onLink: (url, text) => reader.model.links.activate(url, text)
            onScrolled: offset => reader.scrolled(offset)
            onFailedChanged: if (failed) reader.model.webViewFailed = true
            fallback: Component {
                ScrollView {
                    id: fallbackScroll
                    anchors.fill: parent
                    anchors.margins: 12
                    NativeMailBody {
                        width: fallbackScroll.availableWidth
                        model: reader.model
                        dark: reader.dark
                    }
                }
            }
        }
    }

    // A new message gets a new web view.
    Connections {
        target: reader.model
        function onMessageKeyChanged() {
            if (webLoader.active) {
                webLoader.active = false
                webLoader.active = Qt.binding(() => reader.useWebView && reader.model.webDocument.length > 0)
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
            model: reader.model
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
                implicitHeight: reader.model.plainTextMode ? plain.implicitHeight
                              : reader.model.showsLargeCard ? card.implicitHeight : nativeBody.implicitHeight

                PlainTextBody {
                    id: plain
                    width: parent.width
                    visible: reader.model.plainTextMode
                    text: reader.model.plainTextMode ? reader.model.plainText : ""
                    dark: reader.dark
                }
                LargeMessageCard {
                    id: card
                    objectName: "readerLargeCard"
                    width: parent.width
                    visible: !reader.model.plainTextMode && reader.model.showsLargeCard
                    model: reader.model
                    dark: reader.dark
                }
                NativeMailBody {
                    id: nativeBody
                    width: parent.width
                    visible: !reader.model.plainTextMode && !reader.model.showsLargeCard
                    model: visible ? reader.model : null
                    dark: reader.dark
                }
            }
        }
    }
}
