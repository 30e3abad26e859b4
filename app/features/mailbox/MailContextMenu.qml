import QtQuick
import QtQuick.Controls
import Vontari

// The row's context menu at the pointer: reply, reply all, forward; read state, flag, snooze, pin; archive,
// delete, spam, block. The entries (names and labels by the message's state) come from the view model in
// this fixed order.
AppMenu {
    id: menu
    objectName: "mailContextMenu"
    signal chosen(int index, string name)
    property int rowIndex: -1
    property var entries: []
    function show(index, entries) {
        menu.rowIndex = index
        menu.entries = entries
        menu.popup()
    }
    function labelAt(i) { return i < entries.length ? entries[i].label : "" }
    function run(i) {
        if (i < entries.length)
            menu.chosen(menu.rowIndex, entries[i].name)
    }

    MenuItem { objectName: "contextReply"; text: menu.labelAt(0); onTriggered: menu.run(0) }
    MenuItem { objectName: "contextReplyAll"; text: menu.labelAt(1); onTriggered: menu.run(1) }
    MenuItem { objectName: "contextForward"; text: menu.labelAt(2); onTriggered: menu.run(2) }
    MenuSeparator {}
    MenuItem { objectName: "contextRead"; text: menu.labelAt(4); onTriggered: menu.run(4) }
    MenuItem { objectName: "contextFlag"; text: menu.labelAt(5); onTriggered: menu.run(5) }
    MenuItem { objectName: "contextSnooze"; text: menu.labelAt(6); onTriggered: menu.run(6) }
    MenuItem { objectName: "contextPin"; text: menu.labelAt(7); onTriggered: menu.run(7) }
    MenuSeparator {}
    MenuItem { objectName: "contextArchive"; text: menu.labelAt(9); onTriggered: menu.run(9) }
    MenuItem { objectName: "contextDelete"; text: menu.labelAt(10); onTriggered: menu.run(10) }
    MenuItem { objectName: "contextSpam"; text: menu.labelAt(11); onTriggered: menu.run(11) }
    MenuItem { objectName: "contextBlock"; text: menu.labelAt(12); onTriggered: menu.run(12) }
}
