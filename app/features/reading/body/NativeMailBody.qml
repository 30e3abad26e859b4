import QtQuick
import Vontari

// The native rendering of a message body: Qt rich text fed with the reader's style block and the processed
// HTML. The model strips every resource the renderer could fetch by itself unless remote images are allowed.
Text {
    id: body

    property MailHtmlReaderModel model
    property bool dark: false

    objectName: "readerNativeBody"
    textFormat: Text.RichText
    text: model ? model.nativeHtml : ""
    wrapMode: Text.Wrap
    font.pointSize: 16
    lineHeight: 1.55
    color: dark ? "#F2F4F7" : "#171717"
    linkColor: dark ? "#84ADFF" : "#175CD3"
    // Rich text reports the address only: the prompt finds the link's text among the rendering's links.
    onLinkActivated: link => body.model.links.activateNative(link)

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        cursorShape: body.hoveredLink ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}
