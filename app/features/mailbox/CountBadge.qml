import QtQuick
import Vontari

// A pill with a count; hidden below 1.
Rectangle {
    id: badge
    property int count: 0
    property bool strong: false
    visible: count >= 1
    implicitHeight: 20
    implicitWidth: Math.max(20, label.implicitWidth + 12)
    radius: height / 2
    color: strong ? Theme.primary : Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.14)
    Text {
        id: label
        anchors.centerIn: parent
        text: badge.count
        font.pixelSize: 11
        font.weight: Font.Bold
        color: badge.strong ? "white" : Theme.primary
    }
}
