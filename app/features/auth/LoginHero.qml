import QtQuick
import Vontari

// The wide layout's brand panel: a diagonal gradient with the logo, the headline and the tagline, and the
// platforms at the bottom.
Rectangle {
    id: hero
    objectName: "loginHero"
    property string logoUrl: ""
    property string logoFallback: "qrc:/Vontari/assets/branding/logo_white.png"
    property string appTitle: ""
    property string headline: ""
    property string tagline: ""

    color: "#171329"
    // The diagonal gradient (top left to bottom right) without shader effects: a vertical gradient on a
    // square as long as the panel's diagonal, turned so that it runs from corner to corner.
    Item {
        anchors.fill: parent
        clip: true
        Rectangle {
            readonly property real side: Math.sqrt(hero.width * hero.width + hero.height * hero.height)
            width: side
            height: side
            anchors.centerIn: parent
            rotation: -Math.atan2(hero.width, hero.height) * 180 / Math.PI
            gradient: Gradient {
                GradientStop { position: 0.0; color: "#171329" }
                GradientStop { position: 1.0; color: "#3B267E" }
            }
        }
    }

    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 64
        anchors.rightMargin: 64
        spacing: 28

        BrandImage {
            objectName: "heroLogo"
            source: hero.logoUrl
            fallback: hero.logoFallback
            label: hero.appTitle
        }
        Text {
            objectName: "heroHeadline"
            width: parent.width
            text: hero.headline
            color: "white"
            font.pointSize: 48
            font.weight: Font.Black
            lineHeight: 1.05
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
        }
        Text {
            objectName: "heroTagline"
            width: Math.min(parent.width, 560)
            text: hero.tagline
            color: Qt.rgba(1, 1, 1, 0.7)
            font.pointSize: 19
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
        }
    }

    Text {
        objectName: "heroPlatforms"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 64
        anchors.bottomMargin: 40
        text: "Windows  •  macOS  •  Android  •  iPhone  •  iPad  •  Web"
        color: Qt.rgba(1, 1, 1, 0.55)
        font.pixelSize: 14
        font.letterSpacing: 0.5
        elide: Text.ElideRight
    }
}
