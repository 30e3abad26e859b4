import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

Item {
    id: page
    objectName: "updateRequiredPage"
    property string appTitle
    property string faviconUrl
    property string minimumVersion
    signal updateClicked()

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 560)
        spacing: 16
        RemoteLogo { Layout.alignment: Qt.AlignHCenter; source: page.faviconUrl; label: page.appTitle }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: AppTranslation.tr("Update required", "Kërkohet përditësim")
            font.pointSize: 26
            font.weight: Font.ExtraBold
            color: Theme.text
        }
        Label {
            objectName: "updateRequiredText"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: Theme.text
            text: AppTranslation.tr("This version of " + page.appTitle + " is no longer supported. Install version "
                        + page.minimumVersion + " or newer to continue.",
                        "Ky version i " + page.appTitle + " nuk mbështetet më. Instalo versionin "
                        + page.minimumVersion + " ose më të ri për të vazhduar.")
        }
        FilledButton {
            objectName: "updateRequiredButton"
            Layout.alignment: Qt.AlignHCenter
            iconName: "update"
            text: AppTranslation.tr("Get the new version", "Merr versionin e ri")
            onClicked: page.updateClicked()
        }
    }
}
