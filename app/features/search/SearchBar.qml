import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// The search screen's bar: Back, the field, Clear while there is text, and the advanced filters.
FocusScope {
    id: bar
    property SearchViewModel model
    signal back()
    signal advanced()
    signal accepted()
    // Up (-1) or Down (+1) in the field.
    signal moveCurrent(int step)
    implicitHeight: 64

    function setText(text) { field.text = text }

    Rectangle { anchors.fill: parent; color: Theme.surface }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 4
        IconButton {
            objectName: "searchBack"
            icon: "back"
            tooltip: AppTranslation.tr("Back", "Kthehu")
            onClicked: bar.back()
        }
        TextField {
            id: field
            objectName: "searchField"
            Layout.fillWidth: true
            focus: true
            placeholderText: AppTranslation.tr("Search mail or use filters", "Kërko email ose përdor filtra")
            color: Theme.text
            font.pixelSize: 16
            selectByMouse: true
            onTextEdited: bar.model.setQuery(text)
            onAccepted: bar.accepted()
            Keys.onUpPressed: bar.moveCurrent(-1)
            Keys.onDownPressed: bar.moveCurrent(1)
            Connections {
                target: bar.model
                // A chip or a recent search set the query: the field shows it.
                function onChanged() {
                    if (field.text !== bar.model.query)
                        field.text = bar.model.query
                }
            }
        }
        IconButton {
            objectName: "searchClear"
            visible: field.text !== ""
            icon: "close"
            tooltip: AppTranslation.tr("Clear", "Pastro")
            onClicked: {
                field.text = ""
                bar.model.clear()
                field.forceActiveFocus()
            }
        }
        IconButton {
            objectName: "searchAdvanced"
            icon: "tune"
            tooltip: AppTranslation.tr("Advanced filters", "Filtra të avancuar")
            onClicked: bar.advanced()
        }
    }
}
