import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

Item {
    id: page
    objectName: "splashPage"
    property string appTitle
    property string faviconUrl
    property string version

    ColumnLayout {
        anchors.centerIn: parent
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
            Layout.alignment: Qt.AlignHCenter
            text: "v" + page.version
            color: Theme.mutedText
        }
        BusyIndicator { Layout.alignment: Qt.AlignHCenter; running: true }
    }
}
