import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// A new send time for a scheduled email: date and time, local, to the minute. The view model checks it.
Popup {
    id: dialog
    objectName: "rescheduleDialog"
    property string messageId: ""
    property string subject: ""
    signal chosen(string id, int year, int month, int day, int hour, int minute)
    // start: year, month, day, hour, minute.
    function ask(id, subjectText, start) {
        messageId = id
        subject = subjectText
        dayBox.value = start.day
        monthBox.value = start.month
        yearBox.value = start.year
        hourBox.value = start.hour
        minuteBox.value = start.minute
        open()
    }
    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(460, (parent ? parent.width : 460) - 32)
    padding: 24
    enter: Transition {}
    exit: Transition {}
    background: Rectangle { radius: 24; color: Theme.surface }

    contentItem: ColumnLayout {
        spacing: 16
        Text {
            Layout.fillWidth: true
            text: AppTranslation.tr("Reschedule", "Riplanifiko")
            font.pixelSize: 22
            color: Theme.text
        }
        Text {
            Layout.fillWidth: true
            text: dialog.subject
            elide: Text.ElideRight
            font.pixelSize: 14
            color: Theme.mutedText
        }
        Text {
            Layout.fillWidth: true
            text: AppTranslation.tr("Date", "Data")
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: Theme.text
        }
        RowLayout {
            spacing: 8
            ColumnLayout {
                spacing: 4
                Text { text: AppTranslation.tr("Day", "Dita"); font.pixelSize: 12; color: Theme.mutedText }
                SpinBox { id: dayBox; objectName: "rescheduleDay"; from: 1; to: 31; editable: true }
            }
            ColumnLayout {
                spacing: 4
                Text { text: AppTranslation.tr("Month", "Muaji"); font.pixelSize: 12; color: Theme.mutedText }
                SpinBox { id: monthBox; objectName: "rescheduleMonth"; from: 1; to: 12; editable: true }
            }
            ColumnLayout {
                spacing: 4
                Text { text: AppTranslation.tr("Year", "Viti"); font.pixelSize: 12; color: Theme.mutedText }
                SpinBox {
                    id: yearBox
                    objectName: "rescheduleYear"
                    from: 2000
                    to: 9999
                    editable: true
                    textFromValue: (value, locale) => String(value)
                    valueFromText: (text, locale) => parseInt(text)
                }
            }
        }
        Text {
            Layout.fillWidth: true
            text: AppTranslation.tr("Time", "Ora")
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: Theme.text
        }
        RowLayout {
            spacing: 8
            ColumnLayout {
                spacing: 4
                Text { text: AppTranslation.tr("Hour", "Ora"); font.pixelSize: 12; color: Theme.mutedText }
                SpinBox { id: hourBox; objectName: "rescheduleHour"; from: 0; to: 23; editable: true }
            }
            ColumnLayout {
                spacing: 4
                Text { text: AppTranslation.tr("Minute", "Minuta"); font.pixelSize: 12; color: Theme.mutedText }
                SpinBox {
                    id: minuteBox
                    objectName: "rescheduleMinute"
                    from: 0
                    to: 59
                    editable: true
                    textFromValue: (value, locale) => (value < 10 ? "0" : "") + value
                    valueFromText: (text, locale) => parseInt(text)
                }
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            Button {
                objectName: "rescheduleCancel"
                flat: true
                text: AppTranslation.tr("Cancel", "Anulo")
                onClicked: dialog.close()
            }
            FilledButton {
                objectName: "rescheduleConfirm"
                text: AppTranslation.tr("Schedule", "Planifiko")
                onClicked: {
                    dialog.close()
                    dialog.chosen(dialog.messageId, yearBox.value, monthBox.value, dayBox.value, hourBox.value,
                                  minuteBox.value)
                }
            }
        }
    }
}
