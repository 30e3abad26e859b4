import QtQuick
import QtQuick.Controls
import Vontari

// A filled button in the brand colour: white text on the primary colour, dimmed while disabled. iconName, when
// set, is a name of the icon table (MaterialIcon) drawn before the text.
Button {
    id: control
    property string iconName: ""
    implicitHeight: 44
    leftPadding: 20
    rightPadding: 20

    background: Rectangle {
        radius: height / 2
        color: control.enabled ? (control.down ? Qt.darker(Theme.filledButton, 1.15) : Theme.filledButton)
                               : Qt.rgba(Theme.filledButton.r, Theme.filledButton.g, Theme.filledButton.b, 0.35)
        Behavior on color { ColorAnimation { duration: Theme.animationMs } }
    }
    contentItem: Item {
        implicitWidth: (leading.visible ? leading.implicitWidth + 8 : 0) + label.implicitWidth
        implicitHeight: Math.max(leading.implicitHeight, label.implicitHeight)
        opacity: control.enabled ? 1 : 0.7
        Row {
            anchors.centerIn: parent
            spacing: 8
            MaterialIcon {
                id: leading
                visible: control.iconName !== ""
                anchors.verticalCenter: parent.verticalCenter
                name: control.iconName
                color: "white"
                size: 20
            }
            Text {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, parent.parent.width - (leading.visible ? leading.width + 8 : 0))
                text: control.text
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: "white"
                elide: Text.ElideRight
            }
        }
    }
}
