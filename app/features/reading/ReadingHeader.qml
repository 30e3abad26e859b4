import QtQuick
import QtQuick.Controls
import Vontari

// Subject with the details toggle, the sender row with avatar and date, the recipient line, the attachment
// link (collapsed) or the unsubscribe button and attachment cards (expanded).
Column {
    id: header
    property var model
    property bool mobile: false
    signal attachmentAction(int index, string action)
    signal unsubscribeRequested()

    readonly property bool expanded: model.readerDetailsExpanded
    spacing: 10

    Item {
        width: parent.width
        height: Math.max(subject.implicitHeight, 26)
        Text {
            id: subject
            objectName: "readingSubject"
            anchors { left: parent.left; right: toggle.left; rightMargin: 8 }
            text: header.model.subject
            wrapMode: Text.Wrap
            maximumLineCount: header.expanded ? 1000 : 4
            elide: Text.ElideRight
            font.pixelSize: header.mobile ? 17 : 20
            font.weight: Font.Bold
            color: Theme.text
        }
        PaneIconButton {
            id: toggle
            objectName: "readingDetailsToggle"
            anchors.right: parent.right
            y: -6 // centred on the subject's first line
            icon: header.expanded ? "chevronUp" : "chevron"
            tip: header.expanded ? AppTranslation.tr("Hide details", "Fshih detajet")
                                 : AppTranslation.tr("Show details", "Shfaq detajet")
            onClicked: header.model.toggleDetails()
        }
    }

    Item {
        width: parent.width
        height: Math.max(avatar.height, senderText.implicitHeight)
        SenderAvatar {
            id: avatar
            objectName: "readingAvatar"
            anchors.verticalCenter: parent.verticalCenter
            email: header.model.senderEmail
            initials: header.model.senderInitial
            color: header.model.accountColor !== "" ? header.model.accountColor : Theme.primary
            baseUrl: header.model.avatarBaseUrl
            radius: header.mobile ? 17 : 19
        }
        Text {
            id: senderText
            objectName: "readingSender"
            anchors { left: avatar.right; leftMargin: 10; right: date.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
            textFormat: Text.StyledText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.text
            font.pixelSize: 14
            // Escaped parts: the texts come from the message.
            text: "<b>" + header.escapeHtml(header.model.senderLabel) + "</b>"
                  + (header.model.senderSuffix !== ""
                     ? "<font color=\"" + Theme.mutedText + "\"><small>" + header.escapeHtml(header.model.senderSuffix) + "</small></font>"
                     : "")
            property string plainText: header.model.senderLabel + header.model.senderSuffix
            MouseArea {
                objectName: "readingSenderArea"
                anchors.fill: parent
                enabled: header.model.senderEmail !== ""
                cursorShape: Qt.PointingHandCursor
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                onClicked: (mouse) => addressMenu.popup(mouse.x, mouse.y)
            }
            AppMenu {
                id: addressMenu
                objectName: "readingAddressMenu"
                MenuItem {
                    objectName: "readingAddressTitle"
                    enabled: false
                    text: header.model.addressMenuTitle()
                }
                MenuSeparator {}
                MenuItem {
                    objectName: "readingAddressNewEmail"
                    text: AppTranslation.tr("New email", "Email i ri")
                    onTriggered: header.model.requestAction("newEmail")
                }
                MenuItem {
                    objectName: "readingAddressSaveContact"
                    text: AppTranslation.tr("Save as contact", "Ruaj si kontakt")
                    onTriggered: header.model.requestAction("saveContact")
                }
                MenuItem {
                    objectName: "readingAddressCopy"
                    text: AppTranslation.tr("Copy address", "Kopjo adresën")
                    onTriggered: header.model.copySenderAddress()
                }
            }
        }
        Text {
            id: date
            objectName: "readingDate"
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            text: header.model.fullDate
            color: Theme.mutedText
            font.pixelSize: 12
        }
    }

    Text {
        objectName: "readingRecipients"
        width: parent.width
        text: header.model.recipientLine
        wrapMode: Text.Wrap
        maximumLineCount: header.expanded ? 8 : 2
        elide: Text.ElideRight
        color: Theme.mutedText
        font.pixelSize: 13
    }

    Text {
        objectName: "readingAttachmentLink"
        visible: !header.expanded && header.model.attachmentCount > 0
        text: header.model.attachmentLinkText
        color: Theme.primary
        font.pixelSize: 13
        font.weight: Font.DemiBold
        PressArea {
            name: parent.text
            role: Accessible.Link
            onActivated: header.model.expandDetails()
        }
    }

    PaneTextButton {
        objectName: "readingUnsubscribeButton"
        visible: header.expanded && header.model.unsubscribeAvailable
        implicitHeight: 32
        text: AppTranslation.tr("Unsubscribe", "Çregjistrohu nga kjo listë")
        onClicked: header.unsubscribeRequested()
    }

    Text {
        objectName: "readingAttachmentsTitle"
        visible: header.expanded && header.model.attachmentCount > 0
        text: header.model.attachmentsTitle
        color: Theme.text
        font.pixelSize: 14
        font.weight: Font.DemiBold
    }
    Flow {
        visible: header.expanded && header.model.attachmentCount > 0
        width: parent.width
        spacing: 10
        Repeater {
            model: header.model.attachments
            delegate: AttachmentCard {
                objectName: "attachmentCard" + index
                required property int index
                required name
                required sizeText
                required mimeType
                required category
                required busy
                required blocked
                required canPreview
                width: Math.min(380, header.width)
                onPreview: header.attachmentAction(index, "preview")
                onOpenRequested: header.attachmentAction(index, "open")
                onSave: header.attachmentAction(index, "save")
            }
        }
    }

    function escapeHtml(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;")
    }
}
