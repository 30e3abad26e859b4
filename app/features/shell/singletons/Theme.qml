pragma Singleton
import QtQuick

// Colours of the screens, set by the root from the brand settings and the theme mode.
QtObject {
    property bool dark: false
    property color primary: "#0B45B5"
    property color secondary: "#2563EB"
    property color primaryText: "white"
    // Filled buttons keep the brand's own primary (white text) in the dark theme too.
    property color filledButton: "#0B45B5"
    property color background: "#F6F7FB"
    property color surface: "white"
    property color text: "#1B1B1F"
    readonly property color mutedText: Qt.rgba(text.r, text.g, text.b, 0.7)
    readonly property int animationMs: 200
}
