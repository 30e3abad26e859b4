import QtQuick
import Vontari

// The reader's compact toolbar in web-view mode, right-aligned: "Show images" while remote images are
// blocked, then the dark, images and plain-text toggles.
Item {
    id: bar

    property MailHtmlReaderModel model

    implicitHeight: 34

    Row {
        anchors.right: parent.right
        spacing: 4

        Rectangle {
            objectName: "readerShowImagesButton"
            visible: bar.model.hasRemoteImages && !bar.model.loadRemoteImages
            height: 34
            width: showImagesText.implicitWidth + 20
            radius: 17
            color: "transparent"
            Text {
                id: showImagesText
                anchors.centerIn: parent
                text: bar.model.texts.showImages
                color: "#175CD3"
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
            PressArea {
                name: showImagesText.text
                onActivated: bar.model.loadRemoteImages = true
            }
        }
        ReaderIconToggle {
            objectName: "readerDarkToggle"
            icon: "darkMode"
            tooltip: bar.model.texts.darkTooltip
            selected: bar.model.themeMode === "dark"
            onClicked: bar.model.toggleDark()
        }
        ReaderIconToggle {
            objectName: "readerImagesToggle"
            visible: bar.model.hasRemoteImages
            icon: "image"
            tooltip: bar.model.texts.imagesTooltip
            selected: bar.model.loadRemoteImages
            onClicked: bar.model.loadRemoteImages = !selected
        }
        ReaderIconToggle {
            objectName: "readerPlainTextToggle"
            icon: "plainText"
            tooltip: bar.model.texts.plainText
            selected: bar.model.plainTextMode
            onClicked: bar.model.plainTextMode = !selected
        }
    }
}
