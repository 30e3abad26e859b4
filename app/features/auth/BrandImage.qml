import QtQuick
import Vontari

// The provider's logo in a 190 × 72 box, left-centre: the network image when an address is set and it
// loads, else the built-in logo 48 pixels high.
Item {
    id: brand
    property string source: ""
    property string fallback: "qrc:/Vontari/assets/branding/logo_color.png"
    property string label: ""
    implicitWidth: 190
    implicitHeight: 72
    Accessible.role: Accessible.Graphic
    Accessible.name: label

    Image {
        id: remote
        objectName: "brandRemoteImage"
        anchors.fill: parent
        source: brand.source
        visible: brand.source !== "" && status === Image.Ready
        fillMode: Image.PreserveAspectFit
        horizontalAlignment: Image.AlignLeft
        verticalAlignment: Image.AlignVCenter
        asynchronous: true
        smooth: true
    }
    Image {
        objectName: "brandFallbackImage"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        height: 48
        width: Math.min(parent.width, implicitHeight > 0 ? implicitWidth * 48 / implicitHeight : parent.width)
        visible: !remote.visible
        source: brand.fallback
        fillMode: Image.PreserveAspectFit
        horizontalAlignment: Image.AlignLeft
        smooth: true
        // Decoded at the size it is shown: a large image scaled down on screen would need mipmaps, which
        // software renderers are slow to set up.
        sourceSize.height: Math.ceil(height * Screen.devicePixelRatio)
    }
}
