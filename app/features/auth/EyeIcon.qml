import QtQuick

// An eye outline with its pupil; crossed out while the password is shown.
Canvas {
    id: eye
    property color color: "#5F5B66"
    property bool crossed: false
    implicitWidth: 22
    implicitHeight: 22
    onColorChanged: requestPaint()
    onCrossedChanged: requestPaint()
    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.strokeStyle = color
        ctx.fillStyle = color
        ctx.lineWidth = 1.8
        ctx.lineCap = "round"
        const w = width, h = height, cy = h / 2
        ctx.beginPath()
        ctx.moveTo(w * 0.08, cy)
        ctx.quadraticCurveTo(w / 2, h * 0.05, w * 0.92, cy)
        ctx.quadraticCurveTo(w / 2, h * 0.95, w * 0.08, cy)
        ctx.closePath()
        ctx.stroke()
        ctx.beginPath()
        ctx.arc(w / 2, cy, w * 0.13, 0, Math.PI * 2)
        ctx.fill()
        if (crossed) {
            ctx.beginPath()
            ctx.moveTo(w * 0.15, h * 0.15)
            ctx.lineTo(w * 0.85, h * 0.85)
            ctx.stroke()
        }
    }
}
