import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// A labelled text field filled with the surface colour, rounded, without outline, with its validation
// message below. As a password field it starts hidden and has an eye button that toggles visibility.
ColumnLayout {
    id: field
    property string label: ""
    property string fieldName: ""
    property string errorText: ""
    property bool password: false
    property bool hidden: true
    property string eyeTooltip: ""
    property color fill: Theme.surface
    property alias text: input.text
    property alias input: input
    signal edited(string text)
    signal accepted()
    signal eyeClicked()
    spacing: 6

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
        leftPadding: 16
        rightPadding: field.password ? 52 : 16
        topPadding: 0
        bottomPadding: 0
        verticalAlignment: TextInput.AlignVCenter
        font.pixelSize: 16
        color: Theme.text
        selectByMouse: true
        echoMode: field.password && field.hidden ? TextInput.Password : TextInput.Normal
        inputMethodHints: field.password
                          ? Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                            | (field.hidden ? Qt.ImhHiddenText : 0)
                          : Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
        Accessible.name: field.label
        background: Rectangle {
            radius: 16
            color: field.fill
            border.width: input.activeFocus ? 2 : (field.errorText !== "" ? 1 : 0)
            border.color: field.errorText !== "" ? (Theme.dark ? "#F2B8B5" : "#B3261E") : Theme.primary
        }
        onTextChanged: field.edited(text)
        onAccepted: field.accepted()

        ToolButton {
            id: eye
            objectName: field.fieldName + "Eye"
            visible: field.password
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            focusPolicy: Qt.NoFocus
            background: Rectangle { radius: 20; color: eye.hovered ? Qt.rgba(0, 0, 0, 0.06) : "transparent" }
            contentItem: Item {
                EyeIcon {
                    anchors.centerIn: parent
                    color: Theme.mutedText
                    crossed: !field.hidden
                }
            }
            ToolTip.visible: hovered
            ToolTip.text: field.eyeTooltip
            Accessible.name: field.eyeTooltip
            onClicked: field.eyeClicked()
        }
    }
    Label {
        objectName: field.fieldName + "Error"
        visible: field.errorText !== ""
        Layout.fillWidth: true
        leftPadding: 6
        text: field.errorText
        color: Theme.dark ? "#F2B8B5" : "#B3261E"
        font.pixelSize: 13
        wrapMode: Text.WordWrap
    }
}
