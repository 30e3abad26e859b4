import QtQuick
import Vontari

// The pane without an open message.
Item {
    Column {
        anchors.centerIn: parent
        spacing: 16
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 82
            height: 82
            radius: 41
            color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.1)
            MaterialIcon {
                anchors.centerIn: parent
                name: "mail"
                color: Theme.primary
                size: 38
            }
        }
        Text {
            objectName: "readingEmptyText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: AppTranslation.tr("Select an email to read it.", "Zgjidh një email për ta lexuar.")
            color: Theme.mutedText
            font.pixelSize: 15
        }
    }
}
