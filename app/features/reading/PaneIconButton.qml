import QtQuick
import QtQuick.Controls
import Vontari

// A round icon button drawn with plain items (visible under every renderer), with a tooltip.
Rectangle {
    id: button
    property string glyph
    property string tip
    property color glyphColor: Theme.text
    property real glyphSize: 18
    signal clicked()

    implicitWidth: 38
    implicitHeight: 38
    radius: width / 2
    color: mouse.containsMouse && enabled ? Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.08) : "transparent"
    opacity: enabled ? 1 : 0.4

    Text {
        anchors.centerIn: parent
        text: button.glyph
        color: button.glyphColor
        font.pixelSize: button.glyphSize
    }
    PressArea {
        id: mouse
        name: button.tip
        onActivated: button.clicked()
    }
    ToolTip.visible: mouse.containsMouse && tip !== ""
    ToolTip.text: tip
    ToolTip.delay: 500
}
