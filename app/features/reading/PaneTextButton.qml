import QtQuick
import QtQuick.Controls
import Vontari

// A text button drawn with plain items: "tonal" (tinted), "outlined" or "filled".
Rectangle {
    id: button
    property string text
    property string kind: "outlined"
    property string glyph
    signal clicked()

    implicitHeight: 40
    implicitWidth: label.implicitWidth + 36
    radius: height / 2
    color: kind === "filled" ? Theme.primary
         : kind === "tonal" ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, mouse.pressed ? 0.22 : 0.12)
         : (mouse.pressed ? Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.08) : "transparent")
    border.width: kind === "outlined" ? 1 : 0
    border.color: Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.25)
    opacity: enabled ? 1 : 0.45

    Text {
        id: label
        anchors.centerIn: parent
        width: Math.min(implicitWidth, button.width - 16)
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        text: (button.glyph !== "" ? button.glyph + "  " : "") + button.text
        color: button.kind === "filled" ? "white" : (button.kind === "tonal" ? Theme.primary : Theme.text)
        font.pixelSize: 14
        font.weight: Font.DemiBold
    }
    PressArea {
        id: mouse
        name: button.text
        onActivated: button.clicked()
    }
}
