import QtQuick
import Vontari

// The wide layout's keyboard shortcuts. Reply, forward, delete and archive do nothing without an open message.
Item {
    id: shortcuts
    property MailHomeViewModel vm

    Shortcut { enabled: shortcuts.enabled; sequence: "Ctrl+N"; onActivated: shortcuts.vm.openCompose() }
    Shortcut { enabled: shortcuts.enabled; sequence: "Ctrl+R"; onActivated: shortcuts.vm.openMessageAction("reply") }
    Shortcut { enabled: shortcuts.enabled; sequence: "Ctrl+Shift+R"; onActivated: shortcuts.vm.openMessageAction("replyAll") }
    Shortcut { enabled: shortcuts.enabled; sequence: "Ctrl+F"; onActivated: shortcuts.vm.openMessageAction("forward") }
    Shortcut { enabled: shortcuts.enabled; sequence: "Delete"; onActivated: shortcuts.vm.openMessageAction("delete") }
    Shortcut { enabled: shortcuts.enabled; sequence: "Ctrl+Shift+A"; onActivated: shortcuts.vm.openMessageAction("archive") }
    Shortcut { enabled: shortcuts.enabled; sequence: "Ctrl+K"; onActivated: shortcuts.vm.openSearch() }
    Shortcut { enabled: shortcuts.enabled; sequence: "/"; onActivated: shortcuts.vm.openSearch() }
    Shortcut { enabled: shortcuts.enabled; sequence: "F5"; onActivated: shortcuts.vm.refresh() }
}
