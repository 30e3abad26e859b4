import QtQuick
import QtQuick.Layouts
import Vontari

// The bar of a settings screen: Back and the screen's title.
Rectangle {
    id: bar
    property string title: ""
    property string backName: "settingsBack"
    property string titleName: "settingsTitle"
    signal back()
    implicitHeight: 60
    color: Theme.surface
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 4
        IconButton {
            objectName: bar.backName
            icon: "back"
            tooltip: AppTranslation.tr("Back", "Kthehu")
            onClicked: bar.back()
        }
        Text {
            objectName: bar.titleName
            Layout.fillWidth: true
            Layout.leftMargin: 8
            text: bar.title
            elide: Text.ElideRight
            font.pixelSize: 20
            font.weight: Font.Bold
            color: Theme.text
        }
    }
}
