import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// One message of the list: tick box in selection mode, unread marker, sender avatar, person, pin and
// snooze marks, date, subject, preview and, in the virtual views, the account. Swipes run the actions of
// the swipe preferences; tap opens, long press ticks, secondary click asks for the row menu.
Item {
    id: row
    required property int index
    required property string key
    required property string personLine
    required property string personEmail
    required property string initial
    required property string accountColor
    required property string accountEmail
    required property string date
    required property string subject
    required property string preview
    required property bool unread
    required property bool pinned
    required property bool snoozed
    required property bool open
    required property bool checked
    required property bool showAccountChip
    property MailHomeViewModel vm
    property string avatarBaseUrl: ""
    readonly property bool selectionMode: vm && vm.checkedCount > 0
    readonly property string directions: vm ? vm.swipeDirections : "none"
    readonly property bool swipeEnabled: directions !== "none" && !selectionMode && !dot.pressed
    objectName: "mailRow" + index
    Accessible.role: Accessible.ListItem
    Accessible.name: personLine + ", " + subject + ", " + date
    Accessible.selected: open
    implicitHeight: content.implicitHeight + 20 + 4

    readonly property real progress: width > 0 ? Math.abs(card.x) / width : 0
    // The progress when the pointer let go (negative while dragging): the background keeps showing the
    // action of that moment while the card slides back.
    property real progressAtRelease: -1

    // Stays in place under the card while the card moves aside.
    SwipeBackground {
        x: 0
        y: card.y
        width: row.width
        height: card.height
        visible: card.x !== 0
        leftToRight: card.x > 0
        info: row.vm && card.x !== 0
              ? row.vm.swipePreview(row.index, card.x > 0, row.progressAtRelease >= 0 ? row.progressAtRelease : row.progress)
              : ({})
    }

    Rectangle {
        id: card
        y: 2
        width: row.width
        height: row.height - 4
        radius: 14
        color: row.open || row.checked ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.58 * 0.3)
               : row.unread ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.07)
               : Theme.background
        // Follows the pointer while dragged; slides back once let go.
        Behavior on x { enabled: row.progressAtRelease >= 0; NumberAnimation { duration: 160 } }

        DragHandler {
            id: drag
            enabled: row.swipeEnabled
            yAxis.enabled: false
            xAxis.minimum: row.directions === "endToStart" ? 0 - row.width : (row.directions === "startToEnd" ? 0 : 0 - row.width)
            xAxis.maximum: row.directions === "startToEnd" || row.directions === "both" ? row.width : 0
            onActiveChanged: {
                if (active) {
                    row.progressAtRelease = -1
                    return
                }
                const leftToRight = card.x > 0
                const passed = row.progress >= 0.25
                const longSwipe = row.progress >= 0.6
                row.progressAtRelease = row.progress
                card.x = 0
                if (passed && row.vm)
                    row.vm.runSwipe(row.index, leftToRight, longSwipe)
            }
        }
        TapHandler {
            acceptedButtons: Qt.LeftButton
            onTapped: {
                // The keys move on from the row the user chose, wherever the focus was before.
                if (row.ListView.view)
                    row.ListView.view.forceActiveFocus()
                row.vm.tapRow(row.index)
            }
            onLongPressed: row.vm.toggleChecked(row.index)
        }
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: row.vm.openContextMenu(row.index)
        }

        // Where the keyboard is in the list.
        Rectangle {
            objectName: "rowFocusRing"
            anchors.fill: parent
            radius: parent.radius
            color: "transparent"
            border.width: 2
            border.color: Theme.primary
            visible: row.ListView.isCurrentItem && row.ListView.view.activeFocus
        }

        RowLayout {
            id: content
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 2
            anchors.rightMargin: 14
            spacing: 8

            CheckBox {
                objectName: "rowCheck" + row.index
                visible: row.selectionMode
                checked: row.checked
                onToggled: row.vm.toggleChecked(row.index)
            }
            UnreadDot {
                id: dot
                objectName: "unreadDot" + row.index
                Layout.alignment: Qt.AlignTop
                unread: row.unread
                active: !row.selectionMode
                vm: row.vm
                rowIndex: row.index
            }
            SenderAvatar {
                Layout.alignment: Qt.AlignTop
                email: row.personEmail
                initials: row.initial
                color: row.accountColor
                baseUrl: row.avatarBaseUrl
                radius: 23
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 6
                spacing: 3
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    Text {
                        objectName: "rowPerson"
                        Layout.fillWidth: true
                        text: row.personLine
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 15
                        font.weight: row.unread ? Font.Black : Font.DemiBold
                        color: Theme.text
                    }
                    MaterialIcon { visible: row.pinned; name: "pin"; size: 14; color: Theme.primary }
                    MaterialIcon { visible: row.snoozed; name: "snooze"; size: 14; color: Theme.primary }
                    Text {
                        objectName: "rowDate"
                        text: row.date
                        font.pixelSize: 12
                        font.weight: Font.Bold
                        color: row.unread ? Theme.primary : Theme.mutedText
                    }
                }
                Text {
                    objectName: "rowSubject"
                    Layout.fillWidth: true
                    text: row.subject
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 14
                    font.weight: row.unread ? Font.Bold : Font.Normal
                    color: Theme.text
                }
                Text {
                    Layout.fillWidth: true
                    text: row.preview
                    visible: text !== ""
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    maximumLineCount: 2
                    font.pixelSize: 13
                    color: Theme.mutedText
                }
                Rectangle {
                    visible: row.showAccountChip
                    implicitHeight: 20
                    implicitWidth: Math.min(chip.implicitWidth + 14, parent.width)
                    radius: 10
                    color: Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.07)
                    Text {
                        id: chip
                        anchors.centerIn: parent
                        width: Math.min(implicitWidth, parent.width - 14)
                        text: row.accountEmail
                        elide: Text.ElideRight
                        font.pixelSize: 11
                        color: Theme.mutedText
                    }
                }
            }
        }
    }
}
