import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

Item {
    id: page
    objectName: "maintenancePage"
    property string appTitle
    property string faviconUrl

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 520)
        spacing: 16
        RemoteLogo { Layout.alignment: Qt.AlignHCenter; source: page.faviconUrl; label: page.appTitle }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: page.appTitle
            font.pointSize: 28
            font.weight: Font.ExtraBold
            color: Theme.text
        }
        Label {
            objectName: "maintenanceText"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: AppTranslation.tr("The app is temporarily under maintenance.",
                        "Aplikacioni është përkohësisht në mirëmbajtje.")
            color: Theme.text
        }
    }
}
