import QtQuick
import QtQuick.Controls
import Vontari

// A filled button in the brand colour: white text on the primary colour, dimmed while disabled.
Button {
    id: control
    property string glyph: ""
    implicitHeight: 44
    leftPadding: 20
    rightPadding: 20

    background: Rectangle {
        radius: height / 2
        color: control.enabled ? (control.down ? Qt.darker(Theme.filledButton, 1.15) : Theme.filledButton)
                               : Qt.rgba(Theme.filledButton.r, Theme.filledButton.g, Theme.filledButton.b, 0.35)
        Behavior on color { ColorAnimation { duration: Theme.animationMs } }
    }
    contentItem: Text {
        text: (control.glyph !== "" ? control.glyph + "  " : "") + control.text
        font.pixelSize: 15
        font.weight: Font.DemiBold
        color: "white"
        opacity: control.enabled ? 1 : 0.7
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
}
