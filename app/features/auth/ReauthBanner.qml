import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// Accounts saved on this device that need their password again, as chips: a chip fills the form, its
// delete button forgets the account here.
Rectangle {
    id: banner
    objectName: "reauthBanner"
    property var accounts: []
    signal chosen(string address)
    signal forgotten(string address)
    radius: 16
    color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, Theme.dark ? 0.22 : 0.08)
    implicitHeight: content.implicitHeight + 28

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 14
        spacing: 10
        Text {
            Layout.fillWidth: true
            text: AppTranslation.tr("These accounts are saved on this device but need your password again:",
                        "Këto llogari janë të ruajtura në pajisje, por kërkojnë sërish fjalëkalimin:")
            color: Theme.text
            font.pixelSize: 14
            wrapMode: Text.WordWrap
        }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: banner.accounts
                delegate: Rectangle {
                    id: chip
                    required property string modelData
                    required property int index
                    objectName: "reauthChip" + index
                    height: 36
                    width: chipRow.implicitWidth + 20
                    radius: 18
                    color: Theme.surface
                    border.width: 1
                    border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.35)

                    PressArea {
                        name: chip.modelData
                        onActivated: banner.chosen(chip.modelData)
                    }
                    Row {
                        id: chipRow
                        anchors.verticalCenter: parent.verticalCenter
                        x: 14
                        spacing: 6
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: chip.modelData
                            color: Theme.text
                            font.pixelSize: 14
                        }
                        ToolButton {
                            id: forget
                            objectName: "reauthForget" + chip.index
                            anchors.verticalCenter: parent.verticalCenter
                            width: 26
                            height: 26
                            focusPolicy: Qt.NoFocus
                            background: Rectangle {
                                radius: 13
                                color: forget.hovered ? Qt.rgba(0, 0, 0, 0.08) : "transparent"
                            }
                            contentItem: MaterialIcon {
                                name: "close"
                                color: Theme.mutedText
                                size: 16
                            }
                            ToolTip.visible: hovered
                            ToolTip.text: AppTranslation.tr("Forget on this device", "Harroje në këtë pajisje")
                            Accessible.name: ToolTip.text
                            onClicked: banner.forgotten(chip.modelData)
                        }
                    }
                }
            }
        }
    }
}
