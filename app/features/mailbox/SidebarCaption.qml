import QtQuick
import Vontari

// A small, bold, letter-spaced caption above a group of sidebar entries.
Text {
    leftPadding: 14
    topPadding: 14
    bottomPadding: 6
    font.pixelSize: 11
    font.weight: Font.Bold
    font.letterSpacing: 1.4
    color: Theme.mutedText
}
