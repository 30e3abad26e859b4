import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// About: the logo, title, version and device, the provider's links, the problem report and the open-source
// software the program is built on.
FocusScope {
    id: page
    objectName: "aboutPage"
    required property VontariMailApp app
    signal back()
    focus: true

    AboutViewModel {
        id: vm
        app: page.app
        albanian: AppTranslation.albanian
        onSnack: text => snackBar.show(text)
    }
    readonly property AboutViewModel model: vm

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
            title: AppTranslation.tr("About", "Rreth aplikacionit")
            backName: "aboutBack"
            titleName: "aboutTitle"
            onBack: page.back()
        }
        Flickable {
            id: flick
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentHeight: column.implicitHeight + 48
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            ColumnLayout {
                id: column
                x: Math.max(16, (flick.width - width) / 2)
                y: 24
                width: Math.min(560, flick.width - 32)
                spacing: 16

                Image {
                    id: logo
                    objectName: "aboutLogo"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 200
                    Layout.preferredHeight: status === Image.Ready ? 200 * sourceSize.height / Math.max(1, sourceSize.width) : 0
                    fillMode: Image.PreserveAspectFit
                    source: Theme.dark ? "qrc:/Vontari/assets/branding/logo_white.png"
                                       : "qrc:/Vontari/assets/branding/logo_color.png"
                    visible: status === Image.Ready
                }
                MaterialIcon {
                    Layout.alignment: Qt.AlignHCenter
                    visible: logo.status === Image.Error
                    name: "mail"
                    size: 72
                    color: Theme.primary
                }
                Text {
                    objectName: "aboutAppTitle"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: vm.appTitle
                    wrapMode: Text.WordWrap
                    font.pixelSize: 24
                    font.weight: Font.Bold
                    color: Theme.text
                }
                Text {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: AppTranslation.tr("Secure email for your Vontari mailboxes",
                                            "Email i sigurt për kutitë tuaja në Vontari")
                    wrapMode: Text.WordWrap
                    font.pixelSize: 15
                    color: Theme.mutedText
                }
                SettingsSection {
                    AboutValueRow {
                        objectName: "aboutVersion"
                        title: AppTranslation.tr("Version", "Versioni")
                        value: vm.version
                    }
                    AboutValueRow {
                        objectName: "aboutDevice"
                        title: AppTranslation.tr("Device", "Pajisja")
                        value: vm.device
                    }
                }
                SettingsSection {
                    Repeater {
                        model: vm.links
                        SettingsEntryRow {
                            required property var modelData
                            objectName: "aboutLink_" + modelData.name
                            icon: "open"
                            title: modelData.label
                            onClicked: vm.openLink(modelData.url)
                        }
                    }
                    SettingsEntryRow {
                        objectName: "aboutReport"
                        icon: "report"
                        title: AppTranslation.tr("Report a problem", "Raporto një problem")
                        onClicked: report.ask()
                    }
                }
                SettingsSection {
                    title: AppTranslation.tr("Open-source software", "Softuer me burim të hapur")
                    Text {
                        objectName: "aboutComponents"
                        Layout.fillWidth: true
                        Layout.margins: 16
                        text: AppTranslation.tr("Built on these libraries, under their licences:",
                                                "Ndërtuar mbi këto biblioteka, sipas licencave të tyre:")
                              + "\n" + vm.components.join("\n")
                        wrapMode: Text.WordWrap
                        lineHeight: 1.3
                        font.pixelSize: 13
                        color: Theme.mutedText
                    }
                }
                Text {
                    objectName: "aboutCopyright"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: vm.copyright
                    font.pixelSize: 12
                    color: Theme.mutedText
                }
            }
        }
    }

    ReportProblemDialog {
        id: report
        sending: vm.sending
        onSend: text => vm.reportProblem(text)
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
