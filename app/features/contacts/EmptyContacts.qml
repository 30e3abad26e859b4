import QtQuick
import QtQuick.Layouts
import Vontari

// Shown instead of the list: no contacts at all, or none that the search finds.
ColumnLayout {
    id: empty
    property alias text: label.text
    property bool noContacts: true
    signal add()
    spacing: 14

    MaterialIcon {
        Layout.alignment: Qt.AlignHCenter
        name: empty.noContacts ? "people" : "search"
        size: 64
        color: Theme.mutedText
    }
    Text {
        id: label
        objectName: "contactsEmptyText"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        font.pixelSize: 17
        color: Theme.text
    }
    FilledButton {
        objectName: "contactsEmptyAdd"
        Layout.alignment: Qt.AlignHCenter
        visible: empty.noContacts
        text: AppTranslation.tr("Add contact", "Shto kontakt")
        onClicked: empty.add()
    }
}
