import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// The notice of a newer version above every screen.
Rectangle {
    id: bar
    objectName: "updateBar"
    property string appTitle
    property string appVersion
    property string releaseNotes
    signal updateClicked()
    signal closeClicked()

    implicitHeight: row.implicitHeight + 16
    color: Qt.tint(Theme.background, Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.18))
    Behavior on color { ColorAnimation { duration: Theme.animationMs } }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        spacing: 12
        MaterialIcon { name: "update"; color: Theme.primary; size: 22 }
        Label {
            objectName: "updateBarText"
            Layout.fillWidth: true
            maximumLineCount: 2
            elide: Text.ElideRight
            wrapMode: Text.WordWrap
            color: Theme.text
            readonly property string notes: bar.releaseNotes.trim()
            text: AppTranslation.tr("A new version of " + bar.appTitle + " is available (" + bar.appVersion + ").",
                        "Ka një version të ri të " + bar.appTitle + " (" + bar.appVersion + ").")
                  + (notes !== "" ? " " + notes : "")
        }
        FilledButton {
            objectName: "updateBarButton"
            text: AppTranslation.tr("Update", "Përditëso")
            onClicked: bar.updateClicked()
        }
        ToolButton {
            objectName: "updateBarClose"
            contentItem: MaterialIcon { name: "close"; size: 20 }
            ToolTip.visible: hovered
            ToolTip.text: AppTranslation.tr("Later", "Më vonë")
            onClicked: bar.closeClicked()
        }
    }
}
