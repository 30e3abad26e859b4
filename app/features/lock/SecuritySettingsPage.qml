import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// The security settings over the whole window: the app PIN and when it locks, notification previews, and a
// line on where passwords are kept. Opened from the settings screen; `back` closes it.
FocusScope {
    id: page
    objectName: "securitySettingsPage"
    required property VontariMailApp app
    signal back()
    focus: true

    SecuritySettingsViewModel {
        id: security
        objectName: "securitySettingsModel"
        app: page.app
        onSnack: text => snackBar.show(text)
    }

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
                    objectName: "securityBack"
                    icon: "back"
                    tooltip: AppTranslation.tr("Back", "Kthehu")
                    onClicked: page.back()
                }
                Text {
                    objectName: "securityTitle"
                    Layout.fillWidth: true
                    Layout.leftMargin: 8
                    text: AppTranslation.tr("Client security", "Siguria e klientit")
                    elide: Text.ElideRight
                    font.pixelSize: 20
                    font.weight: Font.Bold
                    color: Theme.text
                }
                BusyIndicator {
                    objectName: "securityLoading"
                    implicitWidth: 28
                    implicitHeight: 28
                    running: security.loading || security.busy
                    visible: running
                }
            }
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
                width: Math.min(640, flick.width - 32)
                spacing: 24

                SettingsSection {
                    SettingsSwitchRow {
                        switchName: "securityPinSwitch"
                        enabled: !security.busy
                        title: AppTranslation.tr("App PIN", "PIN i aplikacionit")
                        subtitle: AppTranslation.tr("Protect access to mail stored on this device.",
                                                    "Mbron aksesin te email-et e ruajtura në këtë pajisje.")
                        checked: security.pinEnabled
                        onToggled: on => pinDialog.ask(on)
                    }
                    SettingsSwitchRow {
                        switchName: "securityLockOnStartup"
                        enabled: security.pinEnabled
                        title: AppTranslation.tr("Lock on startup", "Kyç në nisje")
                        checked: security.lockOnStartup
                        onToggled: on => security.setLockOnStartup(on)
                    }
                    SettingsSwitchRow {
                        switchName: "securityLockBackgrounded"
                        enabled: security.pinEnabled
                        title: AppTranslation.tr("Lock when app goes to background",
                                                 "Kyç kur aplikacioni kalon në background")
                        checked: security.lockWhenBackgrounded
                        onToggled: on => security.setLockWhenBackgrounded(on)
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.rightMargin: 8
                        Layout.preferredHeight: 56
                        enabled: security.pinEnabled
                        opacity: enabled ? 1 : 0.45
                        spacing: 12
                        Text {
                            Layout.fillWidth: true
                            text: AppTranslation.tr("Auto-lock delay", "Vonesa e kyçjes automatike")
                            wrapMode: Text.WordWrap
                            font.pixelSize: 15
                            color: Theme.text
                        }
                        ComboBox {
                            objectName: "securityAutoLock"
                            model: [1, 5, 15, 30]
                            displayText: [1, 5, 15, 30][Math.max(0, currentIndex)] + " min"
                            delegate: ItemDelegate {
                                required property int modelData
                                width: ListView.view ? ListView.view.width : implicitWidth
                                text: modelData + " min"
                            }
                            currentIndex: Math.max(0, [1, 5, 15, 30].indexOf(security.autoLockMinutes))
                            onActivated: index => security.setAutoLockMinutes([1, 5, 15, 30][index])
                        }
                    }
                }

                SettingsSection {
                    SettingsSwitchRow {
                        switchName: "securityHidePreview"
                        title: AppTranslation.tr("Hide notification previews",
                                                 "Fshih pamjet paraprake të njoftimeve")
                        subtitle: AppTranslation.tr("Only the app name is shown in notification previews.",
                                                    "Në njoftime shfaqet vetëm emri i aplikacionit.")
                        checked: security.hideNotificationPreview
                        onToggled: on => security.setHideNotificationPreview(on)
                    }
                }

                SettingsSection {
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.margins: 16
                        spacing: 12
                        MaterialIcon { name: "key"; size: 24; color: Theme.primary }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Text {
                                Layout.fillWidth: true
                                text: AppTranslation.tr("Secure credential storage",
                                                        "Ruajtje e sigurt e kredencialeve")
                                wrapMode: Text.WordWrap
                                font.pixelSize: 15
                                color: Theme.text
                            }
                            Text {
                                Layout.fillWidth: true
                                text: AppTranslation.tr("Email passwords and tokens are stored in the operating system secure storage.",
                                                        "Fjalëkalimet dhe token-et ruhen në secure storage të sistemit operativ.")
                                wrapMode: Text.WordWrap
                                font.pixelSize: 13
                                color: Theme.mutedText
                            }
                        }
                    }
                }
            }
        }
    }

    PinDialog {
        id: pinDialog
        model: security
        onChosen: pin => pinDialog.confirming ? security.turnPinOn(pin) : security.turnPinOff(pin)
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
