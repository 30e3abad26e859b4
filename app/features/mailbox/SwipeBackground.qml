import QtQuick
import QtQuick.Layouts
import Vontari

// Under a row being swiped: the action that would run, with its icon and label, in its colour family.
Rectangle {
    id: background
    property var info: ({}) // {action, label, icon, tone}
    property bool leftToRight: true
    radius: 14
    color: {
        switch (info.tone) {
        case "error": return Theme.dark ? "#8C1D18" : "#F9DEDC"
        case "tertiary": return Theme.dark ? "#633B48" : "#FFD8E4"
        case "secondary": return Theme.dark ? "#4A4458" : "#E8DEF8"
        default: return Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.22)
        }
    }
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        layoutDirection: background.leftToRight ? Qt.LeftToRight : Qt.RightToLeft
        spacing: 10
        MaterialIcon {
            objectName: "swipeIcon"
            name: background.info.icon || ""
        }
        Text {
            objectName: "swipeLabel"
            text: background.info.label || ""
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: Theme.text
        }
        Item { Layout.fillWidth: true }
    }
}
