import QtQuick
import QtQuick.Layouts
import Vontari

// One hit of the search: its date group's title when it starts one, the sender's avatar, the sender and
// date, the subject, the account and preview (terms highlighted), the pin, snooze and attachment marks,
// and a divider.
Item {
    id: row
    required property int index
    required property var modelData
    property string avatarBaseUrl: ""
    property bool current: false
    signal chosen()
    objectName: "searchHit" + index
    implicitHeight: column.implicitHeight
    Accessible.role: Accessible.ListItem
    Accessible.name: modelData.subject

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 0

        Text {
            objectName: "searchGroup" + row.index
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.topMargin: 14
            Layout.bottomMargin: 4
            visible: row.modelData.group !== ""
            text: row.modelData.group
            color: Theme.primary
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: content.implicitHeight + 20
            color: row.current || area.containsMouse ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.08)
                                                     : "transparent"
            RowLayout {
                id: content
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                spacing: 12
                SenderAvatar {
                    Layout.alignment: Qt.AlignTop
                    email: row.modelData.personEmail
                    initials: row.modelData.initial
                    color: row.modelData.accountColor
                    baseUrl: row.avatarBaseUrl
                    radius: 20
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    RowLayout {
                        Layout.fillWidth: true
                        Text {
                            objectName: "searchHitSender" + row.index
                            Layout.fillWidth: true
                            textFormat: Text.RichText
                            text: row.modelData.sender
                            color: Theme.text
                            font.pixelSize: 15
                            font.weight: row.modelData.unread ? Font.Black : Font.DemiBold
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        Text {
                            text: row.modelData.date
                            color: Theme.mutedText
                            font.pixelSize: 12
                        }
                    }
                    Text {
                        objectName: "searchHitSubject" + row.index
                        Layout.fillWidth: true
                        textFormat: Text.RichText
                        text: row.modelData.subject
                        color: Theme.text
                        font.pixelSize: 14
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    // Rich text (for the highlights) neither elides nor stops at a line count: two lines
                    // of it show, the rest is cut.
                    Text {
                        id: preview
                        objectName: "searchHitPreview" + row.index
                        Layout.fillWidth: true
                        Layout.maximumHeight: previewMetrics.lineSpacing * 2
                        clip: true
                        textFormat: Text.RichText
                        text: row.modelData.line
                        color: Theme.mutedText
                        font.pixelSize: 13
                        wrapMode: Text.Wrap
                        FontMetrics {
                            id: previewMetrics
                            font: preview.font
                        }
                    }
                }
                MaterialIcon { visible: row.modelData.pinned; name: "pin"; color: Theme.mutedText; size: 18 }
                MaterialIcon { visible: row.modelData.snoozed; name: "snooze"; color: Theme.mutedText; size: 18 }
                MaterialIcon { visible: row.modelData.attachment; name: "attach"; color: Theme.mutedText; size: 18 }
            }
            PressArea {
                id: area
                name: row.modelData.subject
                onActivated: row.chosen()
            }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.leftMargin: 68
            implicitHeight: 1
            color: Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.08)
        }
    }
}
