import QtQuick
import QtQuick.Controls
import Vontari

// Back (narrow layout), Edit draft (Drafts), Archive, Delete, Unread, flag and the More menu.
Item {
    id: bar
    property var model
    property bool mobile: false
    signal back()

    implicitHeight: 52

    Row {
        anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
        PaneIconButton {
            objectName: "readingBackButton"
            visible: bar.mobile
            icon: "back"
            tip: AppTranslation.tr("Back", "Kthehu")
            onClicked: bar.back()
        }
    }
    Row {
        anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
        spacing: 2
        PaneTextButton {
            objectName: "readingEditDraftButton"
            visible: bar.model.isDrafts
            anchors.verticalCenter: parent.verticalCenter
            kind: "filled"
            text: AppTranslation.tr("Edit draft", "Vazhdo draftin")
            onClicked: bar.model.requestAction("editDraft")
        }
        Item { width: bar.model.isDrafts ? 8 : 0; height: 1 }
        PaneIconButton {
            objectName: "readingArchiveButton"
            icon: "archive"
            tip: AppTranslation.tr("Archive", "Arkivo")
            onClicked: bar.model.requestAction("archive")
        }
        PaneIconButton {
            objectName: "readingDeleteButton"
            icon: "delete"
            tip: AppTranslation.tr("Delete", "Fshi")
            onClicked: bar.model.requestAction("delete")
        }
        PaneIconButton {
            objectName: "readingUnreadButton"
            icon: "unread"
            tip: AppTranslation.tr("Unread", "Pa lexuar")
            onClicked: bar.model.requestAction("unread")
        }
        PaneIconButton {
            objectName: "readingFlagButton"
            icon: bar.model.isFlagged ? "flag" : "flagOutlined"
            iconColor: bar.model.isFlagged ? "#D92D20" : Theme.text
            tip: bar.model.isFlagged ? AppTranslation.tr("Remove flag", "Hiq flamurin")
                                     : AppTranslation.tr("Add flag", "Shto flamur")
            onClicked: bar.model.requestAction("flag")
        }
        PaneIconButton {
            id: moreButton
            objectName: "readingMoreButton"
            icon: "more"
            tip: AppTranslation.tr("More", "Më shumë")
            onClicked: moreMenu.open()
            AppMenu {
                id: moreMenu
                objectName: "readingMoreMenu"
                y: moreButton.height
                MenuItem {
                    objectName: "readingMenuReply"
                    text: AppTranslation.tr("Reply", "Përgjigju")
                    onTriggered: bar.model.requestAction("reply")
                }
                MenuItem {
                    objectName: "readingMenuReplyAll"
                    text: AppTranslation.tr("Reply all", "Përgjigju të gjithëve")
                    onTriggered: bar.model.requestAction("replyAll")
                }
                MenuItem {
                    objectName: "readingMenuForward"
                    text: AppTranslation.tr("Forward", "Përcill")
                    onTriggered: bar.model.requestAction("forward")
                }
            }
        }
    }
}
