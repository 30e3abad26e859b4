import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// Picks the local date and time a message is to be sent at: a month calendar (today to two years on) and
// the hour and minute. chosen(when) with the picked time; the view model refuses a time already past.
Popup {
    id: dialog
    objectName: "composeScheduleDialog"
    property date day: new Date()
    property date firstDay: new Date()
    property date lastDay: new Date()
    signal chosen(date when)
    function ask(start) {
        const now = new Date()
        dialog.firstDay = new Date(now.getFullYear(), now.getMonth(), now.getDate())
        dialog.lastDay = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 730)
        dialog.day = new Date(start.getFullYear(), start.getMonth(), start.getDate())
        grid.month = start.getMonth()
        grid.year = start.getFullYear()
        hour.value = start.getHours()
        minute.value = start.getMinutes()
        open()
    }
    function sameDay(a, b) {
        return a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate()
    }
    function shiftMonth(step) {
        const next = new Date(grid.year, grid.month + step, 1)
        grid.month = next.getMonth()
        grid.year = next.getFullYear()
    }
    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    // As wide as the time row needs (the spin boxes do not shrink), never wider than the window.
    width: Math.min(Math.max(400, implicitWidth), (parent ? parent.width : 400) - 32)
    padding: 20
    background: Rectangle { radius: 24; color: Theme.surface }

    contentItem: ColumnLayout {
        spacing: 10
        Text {
            Layout.fillWidth: true
            text: AppTranslation.tr("Schedule send", "Planifiko dërgimin")
            font.pixelSize: 22
            color: Theme.text
        }
        RowLayout {
            Layout.fillWidth: true
            IconButton {
                objectName: "composeSchedulePreviousMonth"
                icon: "back"
                tooltip: AppTranslation.tr("Previous month", "Muaji i kaluar")
                onClicked: dialog.shiftMonth(-1)
            }
            Text {
                objectName: "composeScheduleMonth"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: grid.title
                color: Theme.text
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            IconButton {
                objectName: "composeScheduleNextMonth"
                icon: "back"
                rotation: 180
                tooltip: AppTranslation.tr("Next month", "Muaji tjetër")
                onClicked: dialog.shiftMonth(1)
            }
        }
        DayOfWeekRow {
            Layout.fillWidth: true
            locale: grid.locale
        }
        MonthGrid {
            id: grid
            objectName: "composeScheduleGrid"
            Layout.fillWidth: true
            locale: Qt.locale(AppTranslation.albanian ? "sq_AL" : "en_GB")
            delegate: Rectangle {
                id: cell
                readonly property bool selectable: model.date >= dialog.firstDay && model.date <= dialog.lastDay
                readonly property bool picked: dialog.sameDay(model.date, dialog.day)
                implicitWidth: 36
                implicitHeight: 32
                radius: 16
                color: picked ? Theme.primary : "transparent"
                opacity: model.month === grid.month ? 1 : 0.4
                Text {
                    anchors.centerIn: parent
                    text: model.day
                    color: cell.picked ? "white" : cell.selectable ? Theme.text : Theme.mutedText
                    font.pixelSize: 14
                }
            }
            onClicked: date => {
                if (date >= dialog.firstDay && date <= dialog.lastDay)
                    dialog.day = date
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                text: AppTranslation.tr("Time", "Ora")
                color: Theme.mutedText
                font.pixelSize: 14
            }
            SpinBox {
                id: hour
                objectName: "composeScheduleHour"
                from: 0
                to: 23
                editable: true
                textFromValue: (value, locale) => (value < 10 ? "0" : "") + value
            }
            Text { text: ":"; color: Theme.text; font.pixelSize: 16 }
            SpinBox {
                id: minute
                objectName: "composeScheduleMinute"
                from: 0
                to: 59
                editable: true
                textFromValue: (value, locale) => (value < 10 ? "0" : "") + value
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            Button {
                font.capitalization: Font.MixedCase
                objectName: "composeScheduleCancel"
                flat: true
                text: AppTranslation.tr("Cancel", "Anulo")
                onClicked: dialog.close()
            }
            FilledButton {
                objectName: "composeScheduleConfirm"
                text: AppTranslation.tr("Schedule", "Planifiko")
                onClicked: {
                    dialog.close()
                    dialog.chosen(new Date(dialog.day.getFullYear(), dialog.day.getMonth(), dialog.day.getDate(),
                                           hour.value, minute.value))
                }
            }
        }
    }
}
