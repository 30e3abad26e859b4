import QtQuick
import Vontari

// A placeholder row while a view loads: a grey circle and three grey bars.
Item {
    implicitHeight: 84
    readonly property color grey: Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.09)
    Rectangle {
        id: circle
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 46
        height: 46
        radius: 23
        color: parent.grey
    }
    Column {
        anchors.left: circle.right
        anchors.leftMargin: 14
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 9
        Rectangle { width: 150; height: 12; radius: 6; color: parent.parent.grey }
        Rectangle { width: parent.width; height: 10; radius: 5; color: parent.parent.grey }
        Rectangle { width: Math.min(230, parent.width); height: 10; radius: 5; color: parent.parent.grey }
    }
}
