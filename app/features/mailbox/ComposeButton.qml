import QtQuick
import QtQuick.Layouts
import Vontari

// The floating, extended Compose button with its pen.
Rectangle {
    id: button
    signal clicked()
    implicitHeight: 56
    implicitWidth: row.implicitWidth + 40
    radius: 16
    color: area.pressed ? Qt.darker(Theme.primary, 1.15) : Theme.primary

    RowLayout {
        id: row
        anchors.centerIn: parent
        spacing: 10
        MaterialIcon { name: "pen"; color: "white"; size: 18 }
        Text {
            id: label
            objectName: "composeLabel"
            text: AppTranslation.tr("Compose", "Shkruaj")
            color: "white"
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
    }
    PressArea {
        id: area
        name: label.text
        onActivated: button.clicked()
    }
}
