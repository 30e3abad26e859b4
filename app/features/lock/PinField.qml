import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// A hidden numeric PIN field of at most 8 characters with its label and the message below it.
ColumnLayout {
    id: field
    property string label: ""
    property string fieldName: ""
    property string errorText: ""
    property alias text: input.text
    property alias input: input
    signal accepted()
    spacing: 6

    function focusInput() { input.forceActiveFocus() }

    Label {
        text: field.label
        color: Theme.text
        font.pixelSize: 14
        font.weight: Font.Medium
    }
    TextField {
        id: input
        objectName: field.fieldName
        Layout.fillWidth: true
        implicitHeight: 52
        leftPadding: 48
        rightPadding: 16
        topPadding: 0
        bottomPadding: 0
        verticalAlignment: TextInput.AlignVCenter
        font.pixelSize: 18
        color: Theme.text
        echoMode: TextInput.Password
        maximumLength: 8
        inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhHiddenText
        Accessible.name: field.label
        background: Rectangle {
            radius: 16
            color: Theme.surface
            border.width: input.activeFocus ? 2 : 1
            border.color: field.errorText !== "" ? "#B3261E"
                          : input.activeFocus ? Theme.primary : Qt.rgba(0.5, 0.5, 0.5, 0.35)
        }
        MaterialIcon {
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            name: "dialpad"
            size: 22
            color: Theme.mutedText
        }
        onAccepted: field.accepted()
    }
    Text {
        objectName: field.fieldName + "Error"
        Layout.fillWidth: true
        visible: field.errorText !== ""
        text: field.errorText
        wrapMode: Text.WordWrap
        color: "#B3261E"
        font.pixelSize: 13
    }
}
