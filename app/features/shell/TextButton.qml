import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vontari

// A flat text button for dialogs, in the brand colour. Its text is shown as written ("Cancel"), not in the
// style's capitals.
Button {
    flat: true
    font.capitalization: Font.MixedCase
    font.pixelSize: 15
    font.weight: Font.DemiBold
    Material.foreground: Theme.filledButton
}
