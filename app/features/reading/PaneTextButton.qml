import QtQuick
import QtQuick.Controls
import Vontari

// A text button drawn with plain items: "tonal" (tinted), "outlined" or "filled"; icon, when set, is a name of
// the icon table (MaterialIcon) drawn before the text.
Rectangle {
    id: button
    property string text
    property string kind: "outlined"
    property string icon
    signal clicked()

    implicitHeight: 40
    implicitWidth: (leading.visible ? leading.implicitWidth + content.spacing : 0) + label.implicitWidth + 36
    radius: height / 2
    color: kind === "filled" ? Theme.primary
         : kind === "tonal" ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, mouse.pressed ? 0.22 : 0.12)
         : (mouse.pressed ? Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.08) : "transparent")
    border.width: kind === "outlined" ? 1 : 0
    border.color: Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.25)
    opacity: enabled ? 1 : 0.45

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 8
        MaterialIcon {
            id: leading
            visible: button.icon !== ""
            anchors.verticalCenter: parent.verticalCenter
            name: button.icon
            color: label.color
            size: 18
        }
        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth,
                            button.width - 16 - (leading.visible ? leading.width + content.spacing : 0))
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: button.text
            color: button.kind === "filled" ? "white" : (button.kind === "tonal" ? Theme.primary : Theme.text)
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
    }
    PressArea {
        id: mouse
        name: button.text
        onActivated: button.clicked()
    }
}
