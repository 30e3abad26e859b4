import QtQuick
import Vontari

// The reader's toolbar in native mode: the theme selector, the remote-images chip (only when the message
// has remote images) and the plain-text chip. Wraps when narrow; the theme segments then show icons only.
Flow {
    id: bar

    property MailHtmlReaderModel model
    property bool narrow: false

    spacing: 8

    Row {
        objectName: "readerThemeSelector"
        spacing: 4
        Repeater {
            model: [
                { mode: "original", icon: "sparkles", label: bar.model.texts.original, tip: bar.model.texts.originalTooltip },
                { mode: "light", icon: "lightMode", label: bar.model.texts.light, tip: bar.model.texts.lightTooltip },
                { mode: "dark", icon: "darkMode", label: bar.model.texts.dark, tip: bar.model.texts.darkTooltip }
            ]
            delegate: ReaderChip {
                required property var modelData
                objectName: "readerTheme_" + modelData.mode
                icon: modelData.icon
                label: modelData.label
                tooltip: modelData.tip
                iconOnly: bar.narrow
                selected: bar.model.themeMode === modelData.mode
                onClicked: bar.model.themeMode = modelData.mode
            }
        }
    }
    ReaderChip {
        objectName: "readerImagesChip"
        visible: bar.model.hasRemoteImages
        icon: "image"
        label: bar.model.texts.imagesChip
        selected: bar.model.loadRemoteImages
        onClicked: bar.model.loadRemoteImages = !selected
    }
    ReaderChip {
        objectName: "readerPlainTextChip"
        label: bar.model.texts.plainText
        selected: bar.model.plainTextMode
        onClicked: bar.model.plainTextMode = !selected
    }
}
