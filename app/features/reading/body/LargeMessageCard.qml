import QtQuick
import Vontari

// Stands in for a body over the native renderer's size limit until the user asks for it.
Column {
    id: card

    property MailHtmlReaderModel model
    property bool dark: false

    spacing: 10

    Text {
        objectName: "readerLargeTitle"
        width: card.width
        text: card.model.texts.largeTitle
        font.pixelSize: 17
        font.weight: Font.Bold
        color: card.dark ? "#F2F4F7" : "#171717"
        wrapMode: Text.Wrap
    }
    Text {
        width: card.width
        text: card.model.texts.largeText
        font.pixelSize: 14
        color: card.dark ? "#D0D5DD" : "#475467"
        wrapMode: Text.Wrap
    }
    FilledButton {
        objectName: "readerShowFullButton"
        text: card.model.texts.showFull
        onClicked: card.model.showFullLargeMessage = true
    }
}
