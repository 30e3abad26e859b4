import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// The snooze sheet at the bottom: a drag handle and four entries. "Choose date" goes on to a date picker
// (today to 365 days ahead, on tomorrow at first) and a time picker (08:00 at first). Closing either
// without a choice does nothing.
Popup {
    id: sheet
    objectName: "snoozeSheet"
    signal chosen(string name)
    signal dateChosen(string date, int hour, int minute)
    property var entries: []
    property date firstDate: new Date()
    property date lastDate: new Date()
    property date pickedDate: new Date()
    property bool picking: false
    function show(entries, first, last) {
        sheet.entries = entries
        sheet.firstDate = Date.fromLocaleDateString(Qt.locale("C"), first, "yyyy-MM-dd")
        sheet.lastDate = Date.fromLocaleDateString(Qt.locale("C"), last, "yyyy-MM-dd")
        sheet.pickedDate = new Date(firstDate.getFullYear(), firstDate.getMonth(), firstDate.getDate() + 1)
        hour.value = 8
        minute.value = 0
        picking = false
        open()
    }
    function shiftDate(days) {
        const next = new Date(pickedDate.getFullYear(), pickedDate.getMonth(), pickedDate.getDate() + days)
        if (next >= firstDate && next <= lastDate)
            pickedDate = next
    }
    modal: true
    focus: true
    parent: Overlay.overlay
    x: (parent.width - width) / 2
    y: parent.height - height
    width: Math.min(480, parent.width)
    padding: 16
    enter: Transition {}
    exit: Transition {}
    background: Rectangle { radius: 24; color: Theme.surface }

    contentItem: ColumnLayout {
        spacing: 4
        Rectangle {
            objectName: "snoozeHandle"
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 32
            implicitHeight: 4
            radius: 2
            color: Theme.mutedText
        }
        Repeater {
            model: sheet.picking ? [] : sheet.entries
            delegate: Rectangle {
                required property var modelData
                objectName: "snooze_" + modelData.name
                Layout.fillWidth: true
                implicitHeight: 56
                radius: 12
                color: "transparent"
                ColumnLayout {
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    spacing: 2
                    Text { text: modelData.label; color: Theme.text; font.pixelSize: 15 }
                    Text {
                        visible: modelData.subtitle !== ""
                        text: modelData.subtitle
                        color: Theme.mutedText
                        font.pixelSize: 13
                    }
                }
                PressArea {
                    name: modelData.label
                    onActivated: {
                        if (modelData.name === "date") {
                            sheet.picking = true
                            return
                        }
                        sheet.close()
                        sheet.chosen(modelData.name)
                    }
                }
            }
        }
        // The pickers of "Choose date".
        ColumnLayout {
            visible: sheet.picking
            Layout.fillWidth: true
            spacing: 12
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                IconButton {
                    objectName: "snoozeDateEarlier"
                    icon: "back"
                    onClicked: sheet.shiftDate(-1)
                }
                Text {
                    objectName: "snoozeDate"
                    text: sheet.pickedDate.toLocaleDateString(Qt.locale(AppTranslation.albanian ? "sq_AL" : "en_GB"),
                                                              Locale.LongFormat)
                    color: Theme.text
                    font.pixelSize: 15
                }
                IconButton {
                    objectName: "snoozeDateLater"
                    icon: "forward"
                    onClicked: sheet.shiftDate(1)
                }
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                SpinBox { id: hour; objectName: "snoozeHour"; from: 0; to: 23; value: 8; editable: true }
                Text { text: ":"; color: Theme.text; font.pixelSize: 18 }
                SpinBox { id: minute; objectName: "snoozeMinute"; from: 0; to: 59; value: 0; editable: true }
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                TextButton {
                    objectName: "snoozePickCancel"
                    text: AppTranslation.tr("Cancel", "Anulo")
                    onClicked: sheet.close()
                }
                FilledButton {
                    objectName: "snoozePickConfirm"
                    text: AppTranslation.tr("Snooze", "Shty")
                    onClicked: {
                        sheet.close()
                        sheet.dateChosen(Qt.formatDate(sheet.pickedDate, "yyyy-MM-dd"), hour.value, minute.value)
                    }
                }
            }
        }
    }
}
