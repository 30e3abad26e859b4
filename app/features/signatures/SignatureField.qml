import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// One tab of the signature editor: a scrolling multi-line field on a filled background with its
// explanation under it. The field is the tab's child.
ColumnLayout {
    id: page
    // The tab's field, for the focus outline.
    property Item field: null
    property string help: ""
    property string helpName: ""
    property color fill: "transparent"
    default property alias content: scroll.contentData
    spacing: 6

    Rectangle {
        Layout.fillWidth: true
        Layout.fillHeight: true
        // A layout gives a child without its own height nothing: the field keeps room for several lines.
        Layout.minimumHeight: 180
        Layout.preferredHeight: 240
        radius: 12
        color: page.fill
        border.width: page.field && page.field.activeFocus ? 2 : 0
        border.color: Theme.primary
        ScrollView {
            id: scroll
            anchors.fill: parent
            anchors.margins: 4
        }
    }
    Label {
        objectName: page.helpName
        Layout.fillWidth: true
        text: page.help
        wrapMode: Text.WordWrap
        color: Theme.mutedText
        font.pixelSize: 12
    }
}
