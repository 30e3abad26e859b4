import QtQuick
import Vontari

// One icon of the bundled Material Icons font, by its name in the icon table (material_icons.cpp):
// MaterialIcon { name: "image" }. An unknown name draws nothing.
Text {
    property string name
    property real size: 18
    font.family: MaterialIconFont.family
    font.pixelSize: size
    color: Theme.text
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    text: MaterialIconFont.glyph(name)
}
