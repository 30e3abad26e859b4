import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// A recipient field (To, CC or BCC) with suggestions from the address book for the piece being typed:
// Up and Down move through them, Enter or a click takes one. Reports every change with edited(text).
ColumnLayout {
    id: field
    required property ComposeViewModel model
    property string label: ""
    property string text: ""
    property string error: ""
    signal edited(string value)
    spacing: 0

    readonly property var suggestions: input.activeFocus && field.enabled ? field.model.suggestions(input.text) : []
    property int highlighted: 0

    function choose(index) {
        if (index < 0 || index >= suggestions.length)
            return
        field.edited(field.model.applySuggestion(input.text, suggestions[index].label))
        input.cursorPosition = input.length
        input.forceActiveFocus()
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Text {
            Layout.preferredWidth: 64
            text: field.label
            color: field.error !== "" ? "#B3261E" : Theme.mutedText
            font.pixelSize: 14
        }
        TextField {
            id: input
            objectName: field.objectName + "Input"
            Layout.fillWidth: true
            text: field.text
            enabled: field.enabled
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            color: Theme.text
            font.pixelSize: 15
            background: null
            onTextEdited: {
                field.highlighted = 0
                field.edited(text)
            }
            Keys.onDownPressed: event => {
                if (field.suggestions.length > 0)
                    field.highlighted = Math.min(field.highlighted + 1, field.suggestions.length - 1)
                else
                    event.accepted = false
            }
            Keys.onUpPressed: event => {
                if (field.suggestions.length > 0)
                    field.highlighted = Math.max(field.highlighted - 1, 0)
                else
                    event.accepted = false
            }
            Keys.onReturnPressed: event => {
                if (field.suggestions.length > 0)
                    field.choose(field.highlighted)
                else
                    event.accepted = false
            }
            Keys.onEnterPressed: event => {
                if (field.suggestions.length > 0)
                    field.choose(field.highlighted)
                else
                    event.accepted = false
            }
        }
    }
    Text {
        objectName: field.objectName + "Error"
        Layout.fillWidth: true
        Layout.leftMargin: 72
        visible: field.error !== ""
        text: field.error
        wrapMode: Text.WordWrap
        font.pixelSize: 12
        color: "#B3261E"
    }

    Popup {
        id: overlay
        objectName: field.objectName + "Suggestions"
        x: 72
        y: input.y + input.height
        width: Math.min(430, field.width - 72)
        height: Math.min(260, list.contentHeight + 8)
        padding: 4
        visible: field.suggestions.length > 0
        closePolicy: Popup.NoAutoClose
        enter: Transition {}
        exit: Transition {}
        background: Rectangle {
            radius: 12
            color: Theme.surface
            border.width: 1
            border.color: Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.15)
        }
        contentItem: ListView {
            id: list
            clip: true
            model: field.suggestions
            delegate: Rectangle {
                id: row
                required property var modelData
                required property int index
                objectName: field.objectName + "Suggestion" + index
                width: ListView.view.width
                height: 52
                radius: 8
                color: index === field.highlighted ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.12)
                                                   : "transparent"
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    spacing: 10
                    Rectangle {
                        width: 32
                        height: 32
                        radius: 16
                        color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.18)
                        Text {
                            anchors.centerIn: parent
                            text: row.modelData.initials
                            color: Theme.primary
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Text {
                            Layout.fillWidth: true
                            text: row.modelData.title
                            elide: Text.ElideRight
                            color: Theme.text
                            font.pixelSize: 14
                        }
                        Text {
                            Layout.fillWidth: true
                            text: row.modelData.subtitle
                            elide: Text.ElideRight
                            color: Theme.mutedText
                            font.pixelSize: 12
                        }
                    }
                    MaterialIcon {
                        visible: row.modelData.favorite
                        name: "star"
                        color: "#F5A300"
                        size: 18
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: field.choose(row.index)
                }
            }
        }
    }
}
