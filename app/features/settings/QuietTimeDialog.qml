import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// Picks a time of day: hours and minutes, opened at the time shown.
Popup {
    id: dialog
    objectName: "quietTimeDialog"
    property string which: ""
    signal chosen(string which, int hours, int minutes)
    function ask(what, minuteOfDay) {
        which = what
        hours.value = Math.floor(minuteOfDay / 60)
        minutes.value = minuteOfDay % 60
        open()
    }
    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(360, (parent ? parent.width : 360) - 32)
    padding: 24
    enter: Transition {}
    exit: Transition {}
    background: Rectangle { radius: 24; color: Theme.surface }

    contentItem: ColumnLayout {
        spacing: 16
        Text {
            Layout.fillWidth: true
            text: AppTranslation.tr("Choose the time", "Zgjidh orën")
            font.pixelSize: 22
            color: Theme.text
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 8
            SpinBox {
                id: hours
                objectName: "quietHoursSpin"
                from: 0
                to: 23
                editable: true
                textFromValue: (value, locale) => String(value).padStart(2, "0")
            }
            Text { text: ":"; font.pixelSize: 22; color: Theme.text }
            SpinBox {
                id: minutes
                objectName: "quietMinutesSpin"
                from: 0
                to: 59
                editable: true
                textFromValue: (value, locale) => String(value).padStart(2, "0")
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            TextButton {
                objectName: "quietTimeCancel"
                text: AppTranslation.tr("Cancel", "Anulo")
                onClicked: dialog.close()
            }
            FilledButton {
                objectName: "quietTimeOk"
                text: AppTranslation.tr("OK", "Në rregull")
                onClicked: {
                    dialog.close()
                    dialog.chosen(dialog.which, hours.value, minutes.value)
                }
            }
        }
    }
}
