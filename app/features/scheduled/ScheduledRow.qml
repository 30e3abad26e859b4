import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// One scheduled email: recipients, subject, send time, its state when it needs the user or keeps failing,
// and its actions. A divider closes it.
Item {
    id: row
    required property int index
    required property var modelData
    signal open()
    signal reschedule()
    signal cancel()
    objectName: "scheduledRow" + index
    implicitHeight: content.implicitHeight + 24

    readonly property bool warning: modelData.state === "attention" || modelData.state === "failing"

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        anchors.topMargin: 12
        spacing: 4
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            MaterialIcon {
                name: row.warning ? "warning" : "schedule"
                size: 18
                color: row.warning ? "#B45309" : Theme.primary
            }
            Text {
                objectName: "scheduledRowWhen"
                text: row.modelData.when ?? ""
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: row.warning ? "#B45309" : Theme.primary
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "scheduledRowOpen"
                flat: true
                enabled: row.modelData.canChange === true
                text: AppTranslation.tr("Open", "Hap")
                onClicked: row.open()
            }
            Button {
                objectName: "scheduledRowReschedule"
                flat: true
                enabled: row.modelData.canChange === true
                text: AppTranslation.tr("Reschedule", "Riplanifiko")
                onClicked: row.reschedule()
            }
            Button {
                objectName: "scheduledRowCancel"
                flat: true
                enabled: row.modelData.canChange === true
                text: AppTranslation.tr("Cancel", "Anulo")
                onClicked: row.cancel()
            }
        }
        Text {
            objectName: "scheduledRowSubject"
            Layout.fillWidth: true
            text: row.modelData.subject ?? ""
            elide: Text.ElideRight
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Theme.text
        }
        Text {
            objectName: "scheduledRowRecipients"
            Layout.fillWidth: true
            text: AppTranslation.tr("To: ", "Për: ") + (row.modelData.recipients ?? "")
            elide: Text.ElideRight
            font.pixelSize: 13
            color: Theme.mutedText
        }
        Text {
            objectName: "scheduledRowState"
            Layout.fillWidth: true
            visible: text !== ""
            text: row.modelData.stateText ?? ""
            wrapMode: Text.WordWrap
            font.pixelSize: 13
            color: row.warning ? "#B45309" : Theme.mutedText
        }
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 16
        height: 1
        color: Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.08)
    }
}
