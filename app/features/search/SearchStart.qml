import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// The start page of the search screen while the query is blank: smart filters, recent searches and help.
Flickable {
    id: start
    property SearchViewModel model
    objectName: "searchStart"
    clip: true
    contentHeight: column.implicitHeight + 32
    boundsBehavior: Flickable.StopAtBounds

    ColumnLayout {
        id: column
        x: 20
        y: 16
        width: start.width - 40
        spacing: 12

        Text {
            objectName: "searchSmartTitle"
            text: AppTranslation.tr("Smart filters", "Filtra inteligjentë")
            color: Theme.text
            font.pixelSize: 16
            font.weight: Font.DemiBold
        }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: [
                    { label: AppTranslation.tr("Unread", "Të palexuar"), query: "is:unread" },
                    { label: AppTranslation.tr("Flagged", "Me flamur"), query: "is:flagged" },
                    { label: AppTranslation.tr("Pinned", "Të fiksuar"), query: "is:pinned" },
                    { label: AppTranslation.tr("Snoozed", "Të shtyra"), query: "is:snoozed" },
                    { label: AppTranslation.tr("With attachments", "Me bashkëngjitje"), query: "has:attachment" },
                    { label: "larger:5MB", query: "larger:5MB" }
                ]
                delegate: SearchChip {
                    required property var modelData
                    required property int index
                    objectName: "searchSmartChip" + index
                    text: modelData.label
                    onClicked: start.model.useQuery(modelData.query)
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 12
            visible: start.model.recentSearches.length > 0
            Text {
                objectName: "searchRecentTitle"
                Layout.fillWidth: true
                text: AppTranslation.tr("Recent searches", "Kërkimet e fundit")
                color: Theme.text
                font.pixelSize: 16
                font.weight: Font.DemiBold
            }
            TextButton {
                objectName: "searchClearHistory"
                text: AppTranslation.tr("Clear history", "Pastro historikun")
                onClicked: start.model.clearHistory()
            }
        }
        Repeater {
            model: start.model.recentSearches
            delegate: Item {
                id: recent
                required property string modelData
                required property int index
                objectName: "searchRecent" + index
                Layout.fillWidth: true
                implicitHeight: 44
                RowLayout {
                    anchors.fill: parent
                    spacing: 12
                    MaterialIcon { name: "history"; color: Theme.mutedText; size: 20 }
                    Text {
                        Layout.fillWidth: true
                        text: recent.modelData
                        color: Theme.text
                        font.pixelSize: 15
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
                PressArea {
                    name: recent.modelData
                    onActivated: start.model.useQuery(recent.modelData)
                }
            }
        }

        Text {
            objectName: "searchHelp"
            Layout.fillWidth: true
            Layout.topMargin: 12
            wrapMode: Text.Wrap
            color: Theme.mutedText
            font.pixelSize: 13
            text: AppTranslation.tr(
                "Operators: from:, to:, cc:, subject:, body:, account:, folder:, is:read, is:unread, is:flagged, is:pinned, is:snoozed, has:attachment, after:, before:, larger: and smaller:.",
                "Operatorët: from:, to:, cc:, subject:, body:, account:, folder:, is:read, is:unread, is:flagged, is:pinned, is:snoozed, has:attachment, after:, before:, larger: dhe smaller:.")
        }
    }
}
