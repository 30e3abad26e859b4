import QtQuick
import Vontari

// The provider's icon from "favicon_url", or the built-in rounded app icon while it fails or is not set.
Item {
    id: logo
    property string source: ""
    property string label: ""
    property int size: 82
    implicitWidth: size
    implicitHeight: size
    Accessible.name: label
    Accessible.role: Accessible.Graphic

    Image {
        id: remote
        anchors.fill: parent
        visible: logo.source !== "" && status === Image.Ready
        source: logo.source
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        layer.enabled: visible
        layer.effect: null
    }
    Image {
        anchors.fill: parent
        visible: !remote.visible
        source: "qrc:/Vontari/assets/branding/app_icon_rounded.png"
        fillMode: Image.PreserveAspectFit
        smooth: true
    }
}
