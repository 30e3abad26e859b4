import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// The advanced search: the expression in a field (pre-filled with the current query) and chips that append
// an operator to it. Search hands back the trimmed text.
Popup {
    id: dialog
    objectName: "advancedSearchDialog"
    property SearchViewModel model
    signal search(string text)
    function openWith(query) {
        field.text = query
        open()
        field.forceActiveFocus()
        field.cursorPosition = field.text.length
    }
    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(560, (parent ? parent.width : 560) - 32)
    padding: 24
    enter: Transition {}
    exit: Transition {}
    background: Rectangle { radius: 24; color: Theme.surface }

    contentItem: ColumnLayout {
        spacing: 16
        Text {
            Layout.fillWidth: true
            text: AppTranslation.tr("Advanced search", "Kërkim i avancuar")
            wrapMode: Text.WordWrap
            font.pixelSize: 22
            color: Theme.text
        }
        Text {
            text: AppTranslation.tr("Search expression", "Shprehja e kërkimit")
            font.pixelSize: 13
            color: Theme.mutedText
        }
        TextField {
            id: field
            objectName: "advancedSearchField"
            Layout.fillWidth: true
            focus: true
            placeholderText: "from:client subject:invoice has:attachment"
            color: Theme.text
            selectByMouse: true
            onAccepted: dialog.finish()
        }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: ["from:", "to:", "subject:", "body:", "is:unread", "is:flagged", "is:pinned", "is:snoozed",
                        "has:attachment", "after:2026-01-01", "before:2026-12-31", "larger:5MB", "smaller:500KB"]
                delegate: SearchChip {
                    required property string modelData
                    required property int index
                    objectName: "advancedChip" + index
                    text: modelData
                    onClicked: {
                        field.text = dialog.model.appendFilter(field.text, modelData)
                        field.forceActiveFocus()
                        field.cursorPosition = field.text.length
                    }
                }
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            TextButton {
                objectName: "advancedSearchCancel"
                text: AppTranslation.tr("Cancel", "Anulo")
                onClicked: dialog.close()
            }
            FilledButton {
                objectName: "advancedSearchGo"
                text: AppTranslation.tr("Search", "Kërko")
                onClicked: dialog.finish()
            }
        }
    }
    function finish() {
        const text = field.text.trim()
        close()
        search(text)
    }
}
