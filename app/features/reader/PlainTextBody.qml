import QtQuick
import Vontari

// The message's plain text: selectable, 16-point type, line height 1.6.
TextEdit {
    property bool dark: false

    objectName: "readerPlainTextBody"
    readOnly: true
    selectByMouse: true
    wrapMode: TextEdit.Wrap
    textFormat: TextEdit.PlainText
    font.pointSize: 16
    color: dark ? "#F2F4F7" : "#171717"
    selectionColor: "#84ADFF"
}
