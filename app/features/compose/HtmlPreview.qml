import QtQuick
import QtQuick.Controls
import Vontari

// A white rounded panel that shows HTML with Qt's own rich-text renderer, scrolling past its height limit.
Rectangle {
    id: preview
    property string html: ""
    property real maxHeight: 200
    implicitHeight: Math.min(content.implicitHeight + 24, maxHeight)
    radius: 12
    color: "white"
    border.width: 1
    border.color: "#E3E5EA"
    clip: true

    Flickable {
        anchors.fill: parent
        anchors.margins: 12
        contentHeight: content.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        Text {
            id: content
            width: parent.width
            text: preview.html
            textFormat: Text.RichText
            wrapMode: Text.Wrap
            color: "#1B1B1F"
            font.pixelSize: 14
        }
    }
}
