import QtQuick
import Vontari

// The provider's logo for the current theme, at most 150 × 34 and left-aligned in a 40-high box; the
// built-in logo 28 high when no address is set or the image does not load.
Item {
    id: logo
    objectName: "sidebarLogo"
    property string lightUrl: ""
    property string darkUrl: ""
    property string appTitle: ""
    readonly property string source: Theme.dark ? darkUrl : lightUrl
    readonly property bool showsRemote: remote.visible
    implicitWidth: 150
    implicitHeight: 40
    Accessible.role: Accessible.Graphic
    Accessible.name: appTitle

    Image {
        id: remote
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: 150
        height: 34
        source: logo.source
        visible: logo.source !== "" && status === Image.Ready
        fillMode: Image.PreserveAspectFit
        horizontalAlignment: Image.AlignLeft
        asynchronous: true
        smooth: true
    }
    Image {
        objectName: "sidebarLogoAsset"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        height: 28
        width: implicitHeight > 0 ? implicitWidth * 28 / implicitHeight : 120
        visible: !remote.visible
        source: Theme.dark ? "qrc:/Vontari/assets/branding/logo_white.png"
                           : "qrc:/Vontari/assets/branding/logo_color.png"
        fillMode: Image.PreserveAspectFit
        smooth: true
        // Decoded at the size it is shown: a large image scaled down on screen would need mipmaps, which
        // software renderers are slow to set up.
        sourceSize.height: Math.ceil(height * Screen.devicePixelRatio)
    }
}
