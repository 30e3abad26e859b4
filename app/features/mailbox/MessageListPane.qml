import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// The message list pane: skeleton rows while loading, the error with "Try again", else the selection
// toolbar or (wide layout) the header, then the rows or the empty text. Scrolling near the end asks for
// older messages; pulling down past the top refreshes.
Rectangle {
    id: pane
    required property MailHomeViewModel vm
    property bool showHeader: false
    property bool roomy: true
    signal search()
    color: Theme.background

    Column {
        objectName: "listSkeleton"
        anchors.fill: parent
        anchors.margins: 8
        visible: pane.vm.loading
        clip: true
        Repeater {
            model: 7
            MailSkeleton { width: parent.width }
        }
    }

    ListErrorColumn {
        objectName: "listError"
        anchors.centerIn: parent
        width: parent.width
        visible: !pane.vm.loading && pane.vm.errorText !== ""
        text: pane.vm.errorText
        onRetry: pane.vm.refresh()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 8
        spacing: 6
        visible: !pane.vm.loading && pane.vm.errorText === ""

        SelectionToolbar {
            objectName: "selectionToolbar"
            Layout.fillWidth: true
            visible: pane.vm.checkedCount > 0
            vm: pane.vm
            roomy: pane.roomy
        }
        ListHeader {
            objectName: "listHeader"
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.topMargin: 8
            Layout.bottomMargin: 6
            visible: pane.showHeader && pane.vm.checkedCount === 0
            title: pane.vm.pageTitle
            count: pane.vm.displayCount
            onSearch: pane.search()
            onRefresh: pane.vm.refresh()
        }
        // Takes the rest of the height while the list is hidden, so that the header stays at the top.
        Text {
            objectName: "listEmptyText"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: 40
            visible: pane.vm.displayCount === 0
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignTop
            wrapMode: Text.WordWrap
            text: AppTranslation.tr("There are no emails in this view.", "Nuk ka email-e në këtë pamje.")
            color: Theme.mutedText
            font.pixelSize: 14
        }
        ListView {
            id: list
            objectName: "messageList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: pane.vm.displayCount > 0
            clip: true
            model: pane.vm.rows
            // The keyboard's place in the list: the open row, kept when the message is closed.
            focus: true
            activeFocusOnTab: true
            highlightFollowsCurrentItem: false
            currentIndex: -1
            Accessible.role: Accessible.List
            Accessible.name: pane.vm.pageTitle
            Keys.onUpPressed: list.openNext(-1)
            Keys.onDownPressed: list.openNext(1)
            Keys.onReturnPressed: list.openAt(list.currentIndex < 0 ? 0 : list.currentIndex)
            Keys.onEnterPressed: list.openAt(list.currentIndex < 0 ? 0 : list.currentIndex)
            Keys.onPressed: event => {
                if (event.modifiers !== Qt.NoModifier)
                    return
                if (event.key === Qt.Key_J)
                    list.openNext(1)
                else if (event.key === Qt.Key_K)
                    list.openNext(-1)
                else if (event.key === Qt.Key_Home)
                    list.openAt(0)
                else if (event.key === Qt.Key_End)
                    list.openAt(list.count - 1)
                else
                    return
                event.accepted = true
            }
            function show(index) {
                if (index < 0)
                    return
                currentIndex = index
                positionViewAtIndex(index, ListView.Contain)
            }
            function openNext(step) { show(pane.vm.openAdjacent(currentIndex, step)) }
            function openAt(index) { show(pane.vm.openRow(index)) }
            Connections {
                target: pane.vm
                function onChanged() {
                    if (pane.vm.openIndex >= 0)
                        list.currentIndex = pane.vm.openIndex
                }
            }
            boundsBehavior: Flickable.DragOverBounds
            ScrollBar.vertical: ScrollBar {}
            delegate: MailRow {
                width: list.width
                vm: pane.vm
                avatarBaseUrl: pane.vm.avatarBaseUrl
            }
            footer: Item {
                width: list.width
                height: pane.vm.loadingOlder ? 48 : 0
                visible: pane.vm.loadingOlder
                Row {
                    objectName: "loadingOlderRow"
                    anchors.centerIn: parent
                    spacing: 10
                    Spinner { color: Theme.primary; width: 18; height: 18 }
                    Text {
                        text: AppTranslation.tr("Loading older messages…", "Po ngarkohen mesazhet më të vjetra…")
                        color: Theme.mutedText
                        font.pixelSize: 13
                    }
                }
            }
            function report() {
                pane.vm.handleScroll(Math.max(0, contentY - originY),
                                     Math.max(0, contentHeight - (contentY - originY) - height))
            }
            onContentYChanged: report()
            onContentHeightChanged: report()
            onDragEnded: {
                if (contentY - originY < -72)
                    pane.vm.refresh()
            }
            Connections {
                target: pane.vm
                function onScrollTo(offset) {
                    // The new rows are laid out first, so that the offset is clamped to their extent.
                    list.forceLayout()
                    const maximum = Math.max(0, list.contentHeight - list.height)
                    list.contentY = list.originY + Math.min(Math.max(0, offset), maximum)
                }
            }
        }
    }
}
