import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// The sidebar: logo and "+", All Inboxes, the accounts with their folders, the virtual views, Scheduled, Contacts,
// Settings and Sign out of all. Every action reports `acted` first (the drawer closes on it).
Rectangle {
    id: sidebar
    required property MailHomeViewModel vm
    property string lightLogoUrl: ""
    property string darkLogoUrl: ""
    property string appTitle: ""
    signal acted()
    signal compose()
    signal addAccount()
    signal signOutAll()
    signal editSignature(string email)
    color: Theme.surface

    function act(f) {
        sidebar.acted()
        f()
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: column.implicitHeight + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: 12
            y: 12
            width: flick.width - 24
            spacing: 2

            SidebarHeader {
                Layout.fillWidth: true
                Layout.bottomMargin: 6
                lightUrl: sidebar.lightLogoUrl
                darkUrl: sidebar.darkLogoUrl
                appTitle: sidebar.appTitle
                onNewMessage: sidebar.act(() => sidebar.compose())
                onAddAccount: sidebar.act(() => sidebar.addAccount())
            }
            SidebarCaption { objectName: "mailboxesCaption"; text: "MAILBOXES" }
            SidebarEntry {
                objectName: "entryAllInboxes"
                Layout.fillWidth: true
                icon: "allInboxes"
                label: AppTranslation.tr("All Inboxes", "Të gjitha Inbox-et")
                count: sidebar.vm.totalUnread
                highlighted: sidebar.vm.view === "allInboxes"
                onClicked: sidebar.act(() => sidebar.vm.openAllInboxes())
            }
            Repeater {
                model: sidebar.vm.accounts
                delegate: AccountTile {
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    account: modelData
                    index: index
                    onOpenInbox: email => sidebar.act(() => sidebar.vm.openAccountInbox(email))
                    onToggleExpanded: email => sidebar.vm.toggleAccountExpanded(email)
                    onOpenFolder: (email, path) => sidebar.act(() => sidebar.vm.openFolder(email, path))
                    onOpenUnread: email => sidebar.act(() => sidebar.vm.showUnread(email))
                    onEditSignature: email => sidebar.act(() => sidebar.editSignature(email))
                }
            }
            Text {
                objectName: "noAccountsText"
                visible: sidebar.vm.accounts.length === 0
                Layout.fillWidth: true
                leftPadding: 14
                topPadding: 8
                bottomPadding: 8
                wrapMode: Text.WordWrap
                text: AppTranslation.tr("No accounts added yet.", "Nuk ka ende llogari të shtuara.")
                color: Theme.mutedText
                font.pixelSize: 13
            }
            SidebarEntry {
                objectName: "entryUnread"
                Layout.fillWidth: true
                icon: "unread"
                label: AppTranslation.tr("Unread", "Të palexuara")
                count: sidebar.vm.totalUnread
                highlighted: sidebar.vm.view === "unread" && sidebar.vm.unreadViewAccount === ""
                onClicked: sidebar.act(() => sidebar.vm.showUnread(""))
            }
            SidebarEntry {
                objectName: "entryFlagged"
                Layout.fillWidth: true
                icon: "flag"
                iconColor: "#F57C00"
                label: AppTranslation.tr("Flagged", "Me flamur")
                highlighted: sidebar.vm.view === "flagged"
                onClicked: sidebar.act(() => sidebar.vm.showFlagged())
            }
            SidebarEntry {
                objectName: "entryPinned"
                Layout.fillWidth: true
                icon: "pin"
                label: AppTranslation.tr("Pinned", "Të fiksuara")
                count: sidebar.vm.pinnedCount
                highlighted: sidebar.vm.view === "pinned"
                onClicked: sidebar.act(() => sidebar.vm.showPinned())
            }
            SidebarEntry {
                objectName: "entrySnoozed"
                Layout.fillWidth: true
                icon: "snooze"
                label: AppTranslation.tr("Snoozed", "Të shtyra")
                count: sidebar.vm.snoozedCount
                highlighted: sidebar.vm.view === "snoozed"
                onClicked: sidebar.act(() => sidebar.vm.showSnoozed())
            }
            SidebarDivider { Layout.fillWidth: true; Layout.topMargin: 8 }
            SidebarCaption { objectName: "organizeCaption"; text: AppTranslation.tr("ORGANIZE", "ORGANIZO") }
            SidebarEntry {
                objectName: "entryScheduled"
                Layout.fillWidth: true
                icon: "schedule"
                label: AppTranslation.tr("Scheduled", "Të planifikuara")
                count: sidebar.vm.scheduledIssues
                onClicked: sidebar.act(() => sidebar.vm.openScheduled())
            }
            SidebarEntry {
                objectName: "entryContacts"
                Layout.fillWidth: true
                icon: "contacts"
                label: AppTranslation.tr("Contacts", "Kontaktet")
                onClicked: sidebar.act(() => sidebar.vm.openContacts())
            }
            SidebarDivider { Layout.fillWidth: true; Layout.bottomMargin: 8 }
            SidebarEntry {
                objectName: "entrySettings"
                Layout.fillWidth: true
                icon: "settings"
                label: AppTranslation.tr("Settings", "Cilësimet")
                onClicked: sidebar.act(() => sidebar.vm.openSettings())
            }
            SidebarEntry {
                objectName: "entrySignOutAll"
                Layout.fillWidth: true
                icon: "logout"
                label: AppTranslation.tr("Sign out of all", "Dil nga të gjitha")
                onClicked: sidebar.act(() => sidebar.signOutAll())
            }
        }
    }
}
