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

    // Applied once the text item has finished its own update of the document.
    function applyLineHeight() {
        TextLayout.setLineHeight(body.textDocument, body.lineHeight)
    }
    onTextChanged: Qt.callLater(body.applyLineHeight)
    onLineHeightChanged: Qt.callLater(body.applyLineHeight)
    Component.onCompleted: Qt.callLater(body.applyLineHeight)
}
