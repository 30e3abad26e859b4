import QtQuick

// A small turning arc, drawn without shader effects so that every renderer shows it.
Item {
    id: spinner
    property color color: "white"
    property real lineWidth: 2.5
    implicitWidth: 22
    implicitHeight: 22

    Canvas {
        id: arc
        anchors.fill: parent
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.lineWidth = spinner.lineWidth
            ctx.lineCap = "round"
            ctx.strokeStyle = spinner.color
            ctx.beginPath()
            const r = Math.min(width, height) / 2 - spinner.lineWidth
            ctx.arc(width / 2, height / 2, r, 0, Math.PI * 1.5)
            ctx.stroke()
        }
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: spinner.visible
        }
    }
    onColorChanged: arc.requestPaint()
}
