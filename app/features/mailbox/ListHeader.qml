import QtQuick
import QtQuick.Layouts
import Vontari

// The wide layout's list header: the page title, the number of messages, Search and Refresh.
RowLayout {
    id: header
    property string title: ""
    property int count: 0
    signal search()
    signal refresh()
    spacing: 8
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        Text {
            objectName: "listTitle"
            Layout.fillWidth: true
            text: header.title
            elide: Text.ElideRight
            font.pixelSize: 26
            font.weight: Font.Black
            color: Theme.text
        }
        Text {
            objectName: "listCount"
            text: header.count + AppTranslation.tr(" messages", " mesazhe")
            font.pixelSize: 13
            color: Theme.mutedText
        }
    }
    IconButton {
        objectName: "listSearchButton"
        icon: "search"
        tonal: true
        color: Theme.primary
        tooltip: AppTranslation.tr("Search", "Kërko")
        onClicked: header.search()
    }
    IconButton {
        objectName: "listRefreshButton"
        icon: "refresh"
        tonal: true
        color: Theme.primary
        tooltip: AppTranslation.tr("Refresh", "Rifresko")
        onClicked: header.refresh()
    }
}
