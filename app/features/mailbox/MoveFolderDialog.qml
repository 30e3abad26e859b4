import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// "Move to folder": the account's folders but the message's own; a choice gives its path, a dismissal
// nothing.
Popup {
    id: dialog
    objectName: "moveFolderDialog"
    signal chosen(string path)
    property alias title: titleText.text
    property var folders: []
    function show(title, folders) {
        dialog.title = title
        dialog.folders = folders
        open()
    }
    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(380, (parent ? parent.width : 380) - 32)
    height: Math.min(480, (parent ? parent.height : 480) - 64)
    padding: 16
    enter: Transition {}
    exit: Transition {}
    background: Rectangle { radius: 24; color: Theme.surface }

    contentItem: ColumnLayout {
        spacing: 8
        Text {
            id: titleText
            objectName: "moveFolderTitle"
            Layout.fillWidth: true
            Layout.leftMargin: 8
            font.pixelSize: 20
            color: Theme.text
        }
        ListView {
            objectName: "moveFolderList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: dialog.folders
            delegate: Rectangle {
                required property var modelData
                required property int index
                objectName: "moveFolder_" + index
                width: ListView.view.width
                height: 44
                radius: 12
                color: "transparent"
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    text: modelData.label
                    color: Theme.text
                    font.pixelSize: 15
                }
                PressArea {
                    name: modelData.label
                    onActivated: {
                        dialog.close()
                        dialog.chosen(modelData.path)
                    }
                }
            }
        }
    }
}
