import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// The address book over the whole window: favourites first, a filter, a menu per row, the editor.
FocusScope {
    id: page
    objectName: "contactsPage"
    required property ContactsViewModel model
    signal back()
    focus: true

    Connections {
        target: page.model
        function onSnack(text) { snackBar.show(text) }
    }
    Binding { target: page.model; property: "albanian"; value: AppTranslation.albanian }

    Rectangle { anchors.fill: parent; color: Theme.background }
    // Nothing of the screen below takes the pointer while this one is shown.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: wheel => wheel.accepted = true
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 60
            color: Theme.surface
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                spacing: 4
                IconButton {
                    objectName: "contactsBack"
                    icon: "back"
                    tooltip: AppTranslation.tr("Back", "Kthehu")
                    onClicked: page.back()
                }
                Text {
                    objectName: "contactsTitle"
                    Layout.fillWidth: true
                    Layout.leftMargin: 8
                    text: AppTranslation.tr("Contacts", "Kontaktet")
                    elide: Text.ElideRight
                    font.pixelSize: 20
                    font.weight: Font.Bold
                    color: Theme.text
                }
                IconButton {
                    objectName: "contactsAdd"
                    icon: "personAdd"
                    tooltip: AppTranslation.tr("Add contact", "Shto kontakt")
                    onClicked: page.model.newContact()
                }
            }
        }

        Rectangle {
            objectName: "contactsNotice"
            visible: page.model.notice !== ""
            Layout.fillWidth: true
            Layout.margins: 12
            Layout.bottomMargin: 0
            implicitHeight: noticeText.implicitHeight + 24
            radius: 12
            color: Qt.rgba(0.85, 0.45, 0.05, 0.14)
            RowLayout {
                anchors.fill: parent
                anchors.margins: 12
                spacing: 10
                MaterialIcon { name: "warning"; color: "#B45309"; size: 20 }
                Text {
                    id: noticeText
                    objectName: "contactsNoticeText"
                    Layout.fillWidth: true
                    text: page.model.notice
                    wrapMode: Text.WordWrap
                    font.pixelSize: 13
                    color: Theme.text
                }
            }
        }

        ContactSearchField {
            objectName: "contactsSearch"
            Layout.fillWidth: true
            Layout.margins: 12
            text: page.model.searchText
            onEdited: value => page.model.searchText = value
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "contactsLoading"
                anchors.centerIn: parent
                running: page.model.loading
                visible: running
            }
            EmptyContacts {
                objectName: "contactsEmpty"
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 420)
                visible: page.model.emptyState !== ""
                text: page.model.emptyText
                noContacts: page.model.emptyState === "noContacts"
                onAdd: page.model.newContact()
            }
            ListView {
                id: list
                objectName: "contactsList"
                anchors.fill: parent
                visible: !page.model.loading && page.model.emptyState === ""
                clip: true
                model: page.model.rows
                bottomMargin: 88
                ScrollBar.vertical: ScrollBar {}
                delegate: ContactRow {
                    id: contactRow
                    width: ListView.view.width
                    onOpen: page.model.editContact(contactRow.index)
                    onToggleFavorite: page.model.toggleFavorite(contactRow.index)
                    onEdit: page.model.editContact(contactRow.index)
                    onRemove: deleteDialog.ask(contactRow.email, contactRow.label)
                }
            }
        }
    }

    FilledButton {
        objectName: "contactsNew"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        iconName: "personAdd"
        text: AppTranslation.tr("New contact", "Kontakt i ri")
        onClicked: page.model.newContact()
    }

    ContactEditorDialog {
        id: editor
        model: page.model
    }

    DeleteContactDialog {
        id: deleteDialog
        onConfirmed: address => page.model.deleteContact(address)
    }

    SnackBar {
        id: snackBar
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 88
        z: 5
    }

    Keys.onEscapePressed: page.back()
}
