import QtQuick
import QtQuick.Layouts
import Vontari

// "N messages deleted" with UNDO for the five seconds a delete waits.
Rectangle {
    id: bar
    objectName: "deleteUndoBar"
    signal undo(int batch)
    property int batch: 0
    function show(text, undoText, batch) {
        label.text = text
        undoLabel.text = undoText
        bar.batch = batch
        visible = true
        timer.restart()
    }
    visible: false
    z: 6
    radius: 10
    color: Theme.dark ? "#E6E1E5" : "#313033"
    implicitWidth: Math.min(row.implicitWidth + 36, 560)
    implicitHeight: 48
    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 18
        anchors.rightMargin: 8
        spacing: 16
        Text {
            id: label
            objectName: "deleteUndoText"
            Layout.fillWidth: true
            color: Theme.dark ? "#313033" : "#F4EFF4"
            font.pixelSize: 14
        }
        Rectangle {
            objectName: "deleteUndoButton"
            implicitWidth: undoLabel.implicitWidth + 24
            implicitHeight: 36
            radius: 18
            color: "transparent"
            Text {
                id: undoLabel
                anchors.centerIn: parent
                color: Theme.dark ? Theme.primary : "#D0BCFF"
                font.pixelSize: 14
                font.weight: Font.Bold
            }
            PressArea {
                name: undoLabel.text
                onActivated: {
                    bar.visible = false
                    timer.stop()
                    bar.undo(bar.batch)
                }
            }
        }
    }
    Timer {
        id: timer
        interval: 5000
        onTriggered: bar.visible = false
    }
}
