import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// The mailbox screen. From 1120 wide: sidebar, message list and reading pane side by side with resize
// handles and keyboard shortcuts. From 760: an app bar, the sidebar in a drawer, the list 410 wide and the
// reading pane. Narrower: the list, or the open message with Back. The floating Compose button shows
// always in the wide layout, elsewhere while no message is open.
FocusScope {
    id: page
    objectName: "mailHomePage"
    required property VontariMailApp app
    readonly property MailHomeViewModel vm: homeModel
    readonly property string layout: page.vm.layoutFor(width)
    readonly property bool wide: layout === "wide"
    readonly property bool narrow: layout === "narrow"
    readonly property bool medium: layout === "medium"
    focus: true

    MailHomeViewModel {
        id: homeModel
        app: page.app
        window: page.Window.window
        albanian: AppTranslation.albanian
        onSnack: text => snackBar.show(text)
        onContactsRequested: contacts.active = true
        onScheduledRequested: scheduled.active = true
        onSettingsRequested: settings.active = true
        onSearchRequested: search.active = true
    }

    onWidthChanged: if (wide) page.vm.fitPanes(width)
    onWideChanged: {
        if (!wide)
            return
        // Entering the wide layout: the panes' stored widths are brought within this width's bounds, and
        // the drawer goes (its sidebar is gone with it).
        page.vm.fitPanes(width)
        drawer.close()
        forceActiveFocus()
    }
    // The page takes the keys in every layout: the shortcuts of the wide one, and back in the narrow one.
    Component.onCompleted: forceActiveFocus()

    // When a popup, a dialog or the drawer closes, Qt hands the focus back to the window rather than to
    // the page: the page takes it again, so the keys keep working.
    Connections {
        target: page.Window.window
        function onActiveFocusItemChanged() { Qt.callLater(page.takeLostFocus) }
    }
    function takeLostFocus() {
        const window = page.Window.window
        if (!window || !page.visible || !window.active)
            return
        for (let item = window.activeFocusItem; item; item = item.parent) {
            if (item === page || item === page.Overlay.overlay)
                return
        }
        page.forceActiveFocus()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        HomeAppBar {
            objectName: "homeAppBar"
            Layout.fillWidth: true
            visible: !page.wide && !(page.narrow && page.vm.hasOpenItem)
            title: page.vm.pageTitle
            refreshEnabled: !page.vm.loading
            onMenu: drawer.open()
            onSearch: page.vm.openSearch()
            onRefresh: page.vm.refresh()
            onSettings: page.vm.openSettings()
            onSignOutAll: signOutDialog.open()
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            HomeSidebar {
                objectName: "wideSidebar"
                visible: page.wide
                Layout.fillHeight: true
                Layout.preferredWidth: page.vm.sidebarWidth
                vm: page.vm
                lightLogoUrl: page.app.logoLightUrl
                darkLogoUrl: page.app.logoDarkUrl
                appTitle: page.app.appTitle
                onCompose: page.vm.openCompose()
                onAddAccount: addAccount.open()
                onSignOutAll: signOutDialog.open()
                onEditSignature: email => signatureEditor.open(email)
            }
            ResizeHandle {
                objectName: "sidebarResizeHandle"
                visible: page.wide
                Layout.fillHeight: true
                tooltip: AppTranslation.tr("Resize folders panel", "Ndrysho panelin e folderëve")
                onDragged: delta => page.vm.resizeSidebar(delta, page.width)
            }
            MessageListPane {
                objectName: "messageListPane"
                visible: !page.narrow || !page.vm.hasOpenItem
                Layout.fillHeight: true
                Layout.fillWidth: page.narrow
                Layout.preferredWidth: page.wide ? page.vm.listWidth : 410
                vm: page.vm
                showHeader: page.wide
                roomy: page.width >= 700
                onSearch: page.vm.openSearch()
            }
            ResizeHandle {
                objectName: "listResizeHandle"
                visible: page.wide
                Layout.fillHeight: true
                tooltip: AppTranslation.tr("Resize message list", "Ndrysho listën e mesazheve")
                onDragged: delta => page.vm.resizeList(delta, page.width)
            }
            Rectangle {
                visible: page.medium
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                color: Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.1)
            }
            ReadingPane {
                objectName: "readingPane"
                visible: !page.narrow || page.vm.hasOpenItem
                Layout.fillHeight: true
                Layout.fillWidth: true
                model: page.vm.readingPane
                mobile: page.narrow
                onBack: page.vm.closeMessage()
            }
        }
    }

    ComposeButton {
        objectName: "composeButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        visible: page.wide || !page.vm.hasOpenItem
        onClicked: page.vm.openCompose()
    }

    Drawer {
        id: drawer
        objectName: "homeDrawer"
        width: page.width * 0.9
        height: page.height
        edge: Qt.LeftEdge
        interactive: !page.wide
        // Takes the keyboard while open (Escape closes it); the list has it back afterwards.
        focus: true
        background: Rectangle {
            color: Theme.surface
            radius: 24
            // Only the right corners are rounded.
            Rectangle { width: 24; height: parent.height; color: Theme.surface }
        }
        // Built only while the layout has a drawer: the wide layout shows its own sidebar.
        Loader {
            anchors.fill: parent
            anchors.rightMargin: 12
            active: !page.wide
            sourceComponent: HomeSidebar {
                objectName: "drawerSidebar"
                vm: page.vm
                lightLogoUrl: page.app.logoLightUrl
                darkLogoUrl: page.app.logoDarkUrl
                appTitle: page.app.appTitle
                onActed: drawer.close()
                onCompose: page.vm.openCompose()
                onAddAccount: addAccount.open()
                onSignOutAll: signOutDialog.open()
                onEditSignature: email => signatureEditor.open(email)
            }
        }
    }

    SignOutAllDialog {
        id: signOutDialog
        onConfirmed: page.vm.logoutAll()
    }
    // The lock screen's forgotten PIN signs out of every account from here.
    Connections {
        target: page.app
        function onSignOutAllRequested() { page.vm.logoutAll() }
    }

    // A new dialog for every opening: it starts empty, and goes with what was typed once it is done.
    Loader {
        id: addAccount
        objectName: "addAccountLoader"
        active: false
        sourceComponent: AddAccountDialog {
            parent: page
            app: page.app
            onDone: added => {
                if (added)
                    page.vm.accountsAdded()
                Qt.callLater(() => addAccount.active = false)
            }
        }
        onLoaded: item.open()
        function open() {
            if (item)
                item.open()
            else
                active = true
        }
    }

    // The signature editor of one account, a new dialog for every opening.
    Loader {
        id: signatureEditor
        objectName: "signatureEditorLoader"
        property string address: ""
        active: false
        sourceComponent: SignatureEditorDialog {
            parent: page
            app: page.app
            address: signatureEditor.address
            onDone: (saved, message) => {
                if (saved && message !== "")
                    snackBar.show(message)
                Qt.callLater(() => signatureEditor.active = false)
            }
        }
        onLoaded: item.open()
        function open(email) {
            address = email
            if (item)
                item.open()
            else
                active = true
        }
    }

    // The message actions' undo bar, dialogs and the row's context menu.
    MessageActionLayer {
        anchors.fill: parent
        vm: page.vm
    }

    SnackBar {
        id: snackBar
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        z: 5
    }

    // The address book over the whole mailbox, built while shown.
    Loader {
        id: contacts
        objectName: "contactsLoader"
        anchors.fill: parent
        z: 10
        active: false
        sourceComponent: ContactsPage {
            model: ContactsViewModel { app: page.app }
            onBack: Qt.callLater(() => {
                contacts.active = false
                page.forceActiveFocus()
            })
        }
        onLoaded: item.forceActiveFocus()
    }

    // The scheduled emails over the whole mailbox, built while shown.
    Loader {
        id: scheduled
        objectName: "scheduledLoader"
        anchors.fill: parent
        z: 10
        active: false
        sourceComponent: ScheduledPage {
            model: ScheduledViewModel {
                app: page.app
                onOpenRequested: (id) => page.vm.editScheduled(id)
            }
            onBack: Qt.callLater(() => {
                scheduled.active = false
                page.forceActiveFocus()
            })
        }
        onLoaded: item.forceActiveFocus()
    }

    // The settings over the whole mailbox, built while shown; what they change reaches the mailbox at once.
    Loader {
        id: settings
        objectName: "settingsLoader"
        anchors.fill: parent
        z: 10
        active: false
        sourceComponent: SettingsPage {
            app: page.app
            onChangedSettings: what => page.vm.settingsChanged(what)
            onBack: Qt.callLater(() => {
                settings.active = false
                page.vm.settingsChanged("preferences")
                page.forceActiveFocus()
            })
        }
        onLoaded: item.forceActiveFocus()
    }

    // The search screen over the whole mailbox, built while shown: a new search each time it opens.
    Loader {
        id: search
        objectName: "searchLoader"
        anchors.fill: parent
        z: 10
        active: false
        sourceComponent: SearchPage {
            model: SearchViewModel { home: page.vm }
            onBack: Qt.callLater(() => {
                search.active = false
                page.forceActiveFocus()
            })
        }
        onLoaded: item.forceActiveFocus()
    }

    // The compose screen over the whole mailbox, built while the view model holds one. The screen keeps
    // the view model it was built with until it goes.
    Loader {
        id: compose
        objectName: "composeLoader"
        property ComposeViewModel shown: null
        anchors.fill: parent
        z: 11
        active: false
        sourceComponent: ComposePage {
            model: compose.shown
            app: page.app
        }
        onLoaded: item.forceActiveFocus()
        Connections {
            target: page.vm
            function onComposeChanged() {
                if (page.vm.compose) {
                    compose.shown = page.vm.compose
                    compose.active = true
                } else {
                    compose.active = false
                    compose.shown = null
                    // Back to the scheduled emails when the message came from there.
                    if (scheduled.item) {
                        scheduled.item.model.reload()
                        scheduled.item.forceActiveFocus()
                    } else {
                        page.forceActiveFocus()
                    }
                }
            }
        }
    }

    HomeShortcuts {
        enabled: page.wide && page.activeFocus && !contacts.active && !scheduled.active && !compose.active
                 && !settings.active
                 && !search.active
        vm: page.vm
    }

    // A system back (Escape) while a message is open in the narrow layout closes the message.
    Keys.onEscapePressed: event => {
        if (page.narrow && page.vm.hasOpenItem)
            page.vm.closeMessage()
        else
            event.accepted = false
    }
}
