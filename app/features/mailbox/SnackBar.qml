import QtQuick
import Vontari

// A short message at the bottom of the screen for four seconds.
Rectangle {
    id: snack
    objectName: "snackBar"
    property alias text: label.text
    function show(message) {
        label.text = message
        visible = true
        timer.restart()
    }
    visible: false
    radius: 10
    color: Theme.dark ? "#E6E1E5" : "#313033"
    implicitWidth: Math.min(label.implicitWidth + 36, 560)
    implicitHeight: label.implicitHeight + 28
    Text {
        id: label
        objectName: "snackText"
        anchors.centerIn: parent
        width: parent.width - 36
        wrapMode: Text.WordWrap
        color: Theme.dark ? "#313033" : "#F4EFF4"
        font.pixelSize: 14
    }
    Timer {
        id: timer
        interval: 4000
        onTriggered: snack.visible = false
    }
}
