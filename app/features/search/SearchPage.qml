import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// The search screen over the whole mailbox: the bar with the field, then the start page (smart filters,
// recent searches, help) while the query is blank, else the hits grouped by date. Up and Down in the field
// move through the hits, Enter opens the current one (or submits when none is current), Escape goes back.
FocusScope {
    id: page
    objectName: "searchPage"
    required property SearchViewModel model
    signal back()
    focus: true

    Binding { target: page.model; property: "albanian"; value: AppTranslation.albanian }
    Binding { target: page.model; property: "highlightColor"; value: Theme.dark ? "#633B48" : "#FFD8E4" }
    Connections {
        target: page.model
        function onCloseRequested() { page.back() }
        function onResultsReset() { hits.currentIndex = -1 }
    }

    Rectangle { anchors.fill: parent; color: Theme.background }
    // Nothing of the screen below takes the pointer while this one is shown.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: wheel => wheel.accepted = true
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        SearchBar {
            id: bar
            Layout.fillWidth: true
            focus: true
            model: page.model
            onBack: page.back()
            onAdvanced: advanced.openWith(page.model.query)
            onMoveCurrent: step => {
                if (hits.count === 0)
                    return
                hits.currentIndex = Math.max(0, Math.min(hits.count - 1, hits.currentIndex + step))
                hits.positionViewAtIndex(hits.currentIndex, ListView.Contain)
            }
            onAccepted: {
                if (hits.currentIndex >= 0)
                    page.model.open(hits.currentIndex)
                else
                    page.model.submit()
            }
        }

        SearchStart {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: page.model.showStart
            model: page.model
        }

        Rectangle {
            objectName: "searchProgress"
            Layout.fillWidth: true
            visible: !page.model.showStart && page.model.searching
            implicitHeight: 40
            color: "transparent"
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 20
                spacing: 12
                BusyIndicator { implicitWidth: 20; implicitHeight: 20; running: parent.visible }
                Text {
                    Layout.fillWidth: true
                    text: AppTranslation.tr("Searching all mail in every folder…",
                                            "Po kërkohet në të gjithë postën, në çdo dosje…")
                    color: Theme.mutedText
                    font.pixelSize: 13
                    elide: Text.ElideRight
                }
            }
        }

        Rectangle {
            objectName: "searchFailure"
            Layout.fillWidth: true
            visible: page.model.serverFailed
            implicitHeight: failureRow.implicitHeight + 16
            color: Theme.dark ? "#5C1A1A" : "#FDECEA"
            RowLayout {
                id: failureRow
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.rightMargin: 12
                spacing: 12
                MaterialIcon { name: "warning"; color: Theme.text; size: 18 }
                Text {
                    objectName: "searchFailureText"
                    Layout.fillWidth: true
                    text: page.model.failureText
                    color: Theme.text
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }
                TextButton {
                    objectName: "searchRetry"
                    text: AppTranslation.tr("Try again", "Provo përsëri")
                    onClicked: page.model.retry()
                }
            }
        }

        Text {
            objectName: "searchEmpty"
            Layout.fillWidth: true
            Layout.topMargin: 32
            visible: !page.model.showStart && page.model.emptyText !== ""
            text: page.model.emptyText
            horizontalAlignment: Text.AlignHCenter
            color: Theme.mutedText
            font.pixelSize: 15
        }

        ListView {
            id: hits
            objectName: "searchHits"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !page.model.showStart
            clip: true
            currentIndex: -1
            model: page.model.rows
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            delegate: SearchHitRow {
                width: ListView.view.width
                avatarBaseUrl: page.model.avatarBaseUrl
                current: ListView.isCurrentItem
                onChosen: page.model.open(index)
            }
        }
    }

    AdvancedSearchDialog {
        id: advanced
        model: page.model
        onSearch: text => {
            if (text !== "") {
                bar.setText(text)
                page.model.useQuery(text)
            }
            bar.forceActiveFocus()
        }
    }

    Keys.onEscapePressed: page.back()
}
