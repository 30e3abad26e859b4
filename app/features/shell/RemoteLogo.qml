import QtQuick
import Vontari

// The provider's icon from "favicon_url", contained in the square with its corners rounded (18.04 at the
// usual 82), or the built-in rounded app icon while it fails or is not set.
Item {
    id: logo
    property string source: ""
    property string label: ""
    property int size: 82
    implicitWidth: size
    implicitHeight: size
    Accessible.name: label
    Accessible.role: Accessible.Graphic

    // Loads the picture; the canvas below draws it through the rounded clip.
    Image {
        id: remote
        anchors.fill: parent
        visible: false
        source: logo.source
        asynchronous: true
    }
    Canvas {
        id: rounded
        objectName: "remoteLogoCanvas"
        anchors.fill: parent
        visible: logo.source !== "" && remote.status === Image.Ready
        readonly property real radius: 18.04 * logo.size / 82
        onVisibleChanged: requestPaint()
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const w = remote.implicitWidth
            const h = remote.implicitHeight
            if (!visible || w <= 0 || h <= 0)
                return
            const scale = Math.min(width / w, height / h)
            ctx.beginPath()
            ctx.roundedRect(0, 0, width, height, radius, radius)
            ctx.clip()
            ctx.drawImage(remote, (width - w * scale) / 2, (height - h * scale) / 2, w * scale, h * scale)
        }
        Connections {
            target: remote
            function onStatusChanged() { rounded.requestPaint() }
        }
    }
    Image {
        objectName: "remoteLogoFallback"
        anchors.fill: parent
        visible: !rounded.visible
        source: "qrc:/Vontari/assets/branding/app_icon_rounded.png"
        fillMode: Image.PreserveAspectFit
        smooth: true
        sourceSize.height: Math.ceil(height * Screen.devicePixelRatio)
    }
}
