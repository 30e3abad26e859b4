import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// Background synchronisation and quiet hours. Each change is stored at once and reported (`saved`), so the
// mailbox's sync follows it.
FocusScope {
    id: page
    objectName: "syncSettingsPage"
    required property VontariMailApp app
    signal back()
    signal saved()
    focus: true

    SyncSettingsViewModel {
        id: vm
        app: page.app
        onSnack: text => snackBar.show(text)
        onSaved: page.saved()
    }
    readonly property SyncSettingsViewModel model: vm

    Rectangle { anchors.fill: parent; color: Theme.background }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: wheel => wheel.accepted = true
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        SettingsTopBar {
            Layout.fillWidth: true
            title: AppTranslation.tr("Sync & background", "Sinkronizimi dhe sfondi")
            backName: "syncBack"
            titleName: "syncTitle"
            onBack: page.back()
        }
        Flickable {
            id: flick
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentHeight: cards.implicitHeight + 48
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            ColumnLayout {
                id: cards
                x: Math.max(16, (flick.width - width) / 2)
                y: 24
                width: Math.min(720, flick.width - 32)
                spacing: 24
                SettingsSection {
                    SettingsSwitchRow {
                        switchName: "backgroundSync"
                        title: AppTranslation.tr("Background sync", "Sinkronizimi në sfond")
                        subtitle: AppTranslation.tr("Keep configured mailboxes synchronized while the app is running or minimized, within platform limits.",
                                                    "Mbaji mailbox-et e konfiguruara të sinkronizuara kur aplikacioni punon ose minimizohet, brenda kufizimeve të platformës.")
                        checked: vm.backgroundSync
                        onToggled: on => vm.setBackgroundSync(on)
                    }
                    SettingsChoiceRow {
                        comboName: "pollingInterval"
                        enabled: vm.backgroundSync
                        title: AppTranslation.tr("Polling interval", "Intervali i kontrollit")
                        choices: vm.intervalChoices
                        value: vm.intervalMinutes
                        onChosen: value => vm.setIntervalMinutes(value)
                    }
                }
                SettingsSection {
                    SettingsSwitchRow {
                        switchName: "quietHours"
                        title: AppTranslation.tr("Quiet hours", "Orari i qetësisë")
                        subtitle: AppTranslation.tr("No desktop notifications for new mail during the selected period. The unread count keeps updating.",
                                                    "Asnjë njoftim për postë të re gjatë periudhës së zgjedhur. Numri i të palexuarave vazhdon të përditësohet.")
                        checked: vm.quietHoursEnabled
                        onToggled: on => vm.setQuietHoursEnabled(on)
                    }
                    QuietTimeRow {
                        objectName: "quietStart"
                        enabled: vm.quietHoursEnabled
                        title: AppTranslation.tr("Starts", "Fillon")
                        time: vm.quietStartText
                        onPick: picker.ask("start", vm.quietStartMinutes)
                    }
                    QuietTimeRow {
                        objectName: "quietEnd"
                        enabled: vm.quietHoursEnabled
                        title: AppTranslation.tr("Ends", "Mbaron")
                        time: vm.quietEndText
                        onPick: picker.ask("end", vm.quietEndMinutes)
                    }
                }
            }
        }
    }

    QuietTimeDialog {
        id: picker
        onChosen: (which, hours, minutes) => {
            if (which === "start")
                vm.setQuietStart(hours, minutes)
            else
                vm.setQuietEnd(hours, minutes)
        }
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
