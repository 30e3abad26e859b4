import QtQuick
import QtQuick.Layouts
import Vontari

// A rounded card of the security settings; its children are laid out in a column.
Rectangle {
    id: card
    default property alias content: column.data
    implicitHeight: column.implicitHeight + 32
    radius: 16
    color: Theme.surface

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16
        spacing: 14
    }
}
