import QtQuick
import QtQuick.Controls
import Vontari

// One attachment: category icon (a spinner while busy), name, size and type, the security warning, and
// Preview / Open / Save.
Rectangle {
    id: card
    property string name
    property string sizeText
    property string mimeType
    property string category
    property bool busy: false
    property bool blocked: false
    property bool canPreview: false
    signal preview()
    signal openRequested()
    signal save()

    readonly property color errorColor: "#D92D20"

    implicitWidth: 380
    implicitHeight: 64
    radius: 12
    color: Theme.surface
    border.width: 1
    border.color: blocked ? errorColor : Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.15)

    Rectangle {
        id: icon
        anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
        width: 40
        height: 40
        radius: 8
        color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.1)
        MaterialIcon {
            objectName: "attachmentIcon"
            visible: !card.busy
            anchors.centerIn: parent
            name: card.category || "file" // the icons are named after the categories
            color: Theme.primary
            size: 24
        }
        BusyIndicator {
            objectName: "attachmentSpinner"
            anchors.centerIn: parent
            width: 24
            height: 24
            running: card.busy
            visible: card.busy
        }
    }
    Column {
        anchors {
            left: icon.right; leftMargin: 10; right: actions.left; rightMargin: 6
            verticalCenter: parent.verticalCenter
        }
        spacing: 2
        Text {
            objectName: "attachmentName"
            width: parent.width
            text: card.name
            elide: Text.ElideMiddle
            maximumLineCount: 1
            font.pixelSize: 14
            font.weight: Font.Bold
            color: Theme.text
        }
        Text {
            objectName: "attachmentDetails"
            width: parent.width
            text: card.sizeText + " · " + card.mimeType
            elide: Text.ElideRight
            font.pixelSize: 12
            color: Theme.mutedText
        }
        Text {
            objectName: "attachmentWarning"
            visible: card.blocked
            text: AppTranslation.tr("Security warning", "Paralajmërim sigurie")
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: card.errorColor
        }
    }
    Row {
        id: actions
        anchors { right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
        PaneIconButton {
            objectName: "attachmentPreviewButton"
            visible: card.canPreview
            enabled: !card.busy
            icon: "preview"
            iconSize: 18
            tip: AppTranslation.tr("Preview", "Parashiko")
            onClicked: card.preview()
        }
        PaneIconButton {
            objectName: "attachmentOpenButton"
            enabled: !card.busy
            icon: "open"
            iconSize: 18
            tip: AppTranslation.tr("Open", "Hap")
            onClicked: card.openRequested()
        }
        PaneIconButton {
            objectName: "attachmentSaveButton"
            enabled: !card.busy
            icon: "save"
            iconSize: 18
            tip: AppTranslation.tr("Save", "Ruaj")
            onClicked: card.save()
        }
    }
}
