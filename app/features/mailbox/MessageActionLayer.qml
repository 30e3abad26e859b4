import QtQuick
import QtQuick.Controls
import Vontari

// What the message actions show over the mailbox: the undo bar of a delete, the move dialog, the snooze
// sheet, the block confirmation and the row's context menu. It only forwards to the view model.
Item {
    id: layer
    required property MailHomeViewModel vm

    Connections {
        target: layer.vm
        function onDeleteUndoOffered(text, undoText, batch) { undoBar.show(text, undoText, batch) }
        function onMoveDialogRequested(title, folders) { moveDialog.show(title, folders) }
        function onSnoozeRequested(entries, firstDate, lastDate) { snoozeSheet.show(entries, firstDate, lastDate) }
        function onBlockRequested(title, text, cancel, block) { blockDialog.show(title, text, cancel, block) }
        function onContextMenuRequested(index, entries) { contextMenu.show(index, entries) }
        function onSnack(text) { undoBar.visible = false }
    }

    DeleteUndoBar {
        id: undoBar
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        onUndo: batch => layer.vm.undoDelete(batch)
    }

    MoveFolderDialog {
        id: moveDialog
        onChosen: path => layer.vm.chooseMoveTarget(path)
    }

    SnoozeSheet {
        id: snoozeSheet
        onChosen: name => layer.vm.chooseSnooze(name)
        onDateChosen: (date, hour, minute) => layer.vm.chooseSnoozeDate(date, hour, minute)
    }

    BlockSenderDialog {
        id: blockDialog
        onConfirmed: layer.vm.confirmBlock()
    }

    MailContextMenu {
        id: contextMenu
        onChosen: (index, name) => layer.vm.contextAction(index, name)
    }
}
