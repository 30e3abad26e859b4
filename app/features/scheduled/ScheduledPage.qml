import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// The scheduled emails over the whole window: when each goes, its state, and per row Open, Reschedule
// and Cancel.
FocusScope {
    id: page
    objectName: "scheduledPage"
    required property ScheduledViewModel model
    signal back()
    focus: true

    Connections {
        target: page.model
        function onSnack(text) { snackBar.show(text) }
    }
    Binding { target: page.model; property: "albanian"; value: AppTranslation.albanian }

    Rectangle { anchors.fill: parent; color: Theme.background }
    // Nothing of the screen below takes the pointer while this one is shown.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: wheel => wheel.accepted = true
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 60
            color: Theme.surface
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                spacing: 4
                IconButton {
                    objectName: "scheduledBack"
                    icon: "back"
                    tooltip: AppTranslation.tr("Back", "Kthehu")
                    onClicked: page.back()
                }
                Text {
                    objectName: "scheduledTitle"
                    Layout.fillWidth: true
                    Layout.leftMargin: 8
                    text: AppTranslation.tr("Scheduled", "Të planifikuara")
                    elide: Text.ElideRight
                    font.pixelSize: 20
                    font.weight: Font.Bold
                    color: Theme.text
                }
                IconButton {
                    objectName: "scheduledRefresh"
                    icon: "refresh"
                    tooltip: AppTranslation.tr("Refresh", "Rifresko")
                    onClicked: page.model.reload()
                }
            }
        }

        Rectangle {
            objectName: "scheduledNotice"
            visible: page.model.notice !== ""
            Layout.fillWidth: true
            Layout.margins: 12
            Layout.bottomMargin: 0
            implicitHeight: noticeText.implicitHeight + 24
            radius: 12
            color: Qt.rgba(0.85, 0.45, 0.05, 0.14)
            RowLayout {
                anchors.fill: parent
                anchors.margins: 12
                spacing: 10
                MaterialIcon { name: "warning"; color: "#B45309"; size: 20 }
                Text {
                    id: noticeText
                    objectName: "scheduledNoticeText"
                    Layout.fillWidth: true
                    text: page.model.notice
                    wrapMode: Text.WordWrap
                    font.pixelSize: 13
                    color: Theme.text
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "scheduledLoading"
                anchors.centerIn: parent
                running: page.model.loading
                visible: running
            }
            ColumnLayout {
                objectName: "scheduledEmpty"
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 420)
                visible: page.model.emptyText !== ""
                spacing: 14
                MaterialIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "schedule"
                    size: 64
                    color: Theme.mutedText
                }
                Text {
                    objectName: "scheduledEmptyText"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: page.model.emptyText
                    font.pixelSize: 17
                    color: Theme.text
                }
            }
            ListView {
                objectName: "scheduledList"
                anchors.fill: parent
                visible: !page.model.loading && page.model.emptyText === ""
                clip: true
                model: page.model.rows
                ScrollBar.vertical: ScrollBar {}
                delegate: ScheduledRow {
                    id: scheduledRow
                    width: ListView.view.width
                    onOpen: page.model.open(scheduledRow.modelData.id)
                    onReschedule: rescheduleDialog.ask(scheduledRow.modelData.id, scheduledRow.modelData.subject,
                                                       page.model.rescheduleStart(scheduledRow.modelData.id))
                    onCancel: cancelDialog.ask(scheduledRow.modelData.id, scheduledRow.modelData.subject)
                }
            }
        }
    }

    CancelScheduledDialog {
        id: cancelDialog
        onConfirmed: id => page.model.cancel(id)
    }

    RescheduleDialog {
        id: rescheduleDialog
        onChosen: (id, year, month, day, hour, minute) => page.model.reschedule(id, year, month, day, hour, minute)
    }

    SnackBar {
        id: snackBar
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        z: 5
    }

    Keys.onEscapePressed: page.back()
}
