import QtQuick
import Vontari

// Reply, Reply all and Forward: one row sharing the width in the narrow layout, else wrapped.
Item {
    id: buttons
    property var model
    property bool mobile: false

    implicitHeight: mobile ? row.implicitHeight : flow.implicitHeight

    Row {
        id: row
        visible: buttons.mobile
        width: parent.width
        spacing: 8
        readonly property real cell: (width - 2 * spacing) / 3
        PaneTextButton {
            objectName: "replyButtonNarrow"
            width: row.cell
            kind: "tonal"
            text: AppTranslation.tr("Reply", "Përgjigju")
            onClicked: buttons.model.requestAction("reply")
        }
        PaneTextButton {
            objectName: "replyAllButtonNarrow"
            width: row.cell
            text: AppTranslation.tr("All", "Të gjithë")
            onClicked: buttons.model.requestAction("replyAll")
        }
        PaneTextButton {
            objectName: "forwardButtonNarrow"
            width: row.cell
            text: AppTranslation.tr("Forward", "Përcill")
            onClicked: buttons.model.requestAction("forward")
        }
    }
    Flow {
        id: flow
        visible: !buttons.mobile
        width: parent.width
        spacing: 10
        PaneTextButton {
            objectName: "replyButton"
            kind: "tonal"
            icon: "reply"
            text: AppTranslation.tr("Reply", "Përgjigju")
            onClicked: buttons.model.requestAction("reply")
        }
        PaneTextButton {
            objectName: "replyAllButton"
            icon: "replyAll"
            text: AppTranslation.tr("Reply all", "Përgjigju të gjithëve")
            onClicked: buttons.model.requestAction("replyAll")
        }
        PaneTextButton {
            objectName: "forwardButton"
            icon: "forward"
            text: AppTranslation.tr("Forward", "Përcill")
            onClicked: buttons.model.requestAction("forward")
        }
    }
}
