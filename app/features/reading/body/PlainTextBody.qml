import QtQuick
import Vontari

// A message's plain text: selectable, 16-point type, line height 1.6 unless `lineHeight` says otherwise.
TextEdit {
    id: body
    property bool dark: false
    property real lineHeight: 1.6

    objectName: "readerPlainTextBody"
    readOnly: true
    selectByMouse: true
    wrapMode: TextEdit.Wrap
    textFormat: TextEdit.PlainText
    font.pointSize: 16
    color: dark ? "#F2F4F7" : "#171717"
    selectionColor: "#84ADFF"

    // Applied once the text item has finished its own update of the document, and only while the body is on
    // screen: applying it lays the whole text out again, which a hidden body (the reader keeps some for its
    // plain-text mode) is spared until it is shown. Applying it to a document that has it changes nothing,
    // so the text change that the format change itself reports ends here.
    function applyLineHeight() {
        if (body.visible)
            TextLayout.setLineHeight(body.textDocument, body.lineHeight)
    }
    onTextChanged: Qt.callLater(body.applyLineHeight)
    onLineHeightChanged: Qt.callLater(body.applyLineHeight)
    onVisibleChanged: Qt.callLater(body.applyLineHeight)
    Component.onCompleted: Qt.callLater(body.applyLineHeight)
}
