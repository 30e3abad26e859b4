import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// The templates, from the bottom of the screen: save the current message as one, or fill the message
// from one.
Popup {
    id: sheet
    objectName: "composeTemplatesSheet"
    required property ComposeViewModel model
    signal saveCurrent()
    modal: true
    focus: true
    parent: Overlay.overlay
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    width: parent ? Math.min(parent.width, 640) : 640
    height: 420
    padding: 0
    background: Rectangle { radius: 24; color: Theme.surface }

    contentItem: ColumnLayout {
        spacing: 0
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 10
            width: 36
            height: 4
            radius: 2
            color: Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.3)
        }
        ItemDelegate {
            objectName: "composeTemplateSaveCurrent"
            Layout.fillWidth: true
            Layout.topMargin: 8
            text: AppTranslation.tr("Save current as template", "Ruaj mesazhin si template")
            onClicked: {
                sheet.close()
                sheet.saveCurrent()
            }
        }
        MenuSeparator { Layout.fillWidth: true }
        Text {
            objectName: "composeTemplatesEmpty"
            visible: sheet.model.templates.length === 0
            Layout.margins: 16
            text: AppTranslation.tr("No templates yet.", "Nuk ka ende template.")
            color: Theme.mutedText
            font.pixelSize: 14
        }
        ListView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: sheet.model.templates
            delegate: ItemDelegate {
                id: row
                required property var modelData
                required property int index
                objectName: "composeTemplate" + index
                width: ListView.view.width
                contentItem: ColumnLayout {
                    spacing: 2
                    Text {
                        Layout.fillWidth: true
                        text: row.modelData.name
                        elide: Text.ElideRight
                        color: Theme.text
                        font.pixelSize: 15
                    }
                    Text {
                        Layout.fillWidth: true
                        visible: row.modelData.subject !== ""
                        text: row.modelData.subject
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Theme.mutedText
                        font.pixelSize: 13
                    }
                }
                onClicked: {
                    sheet.close()
                    sheet.model.applyTemplate(row.index)
                }
            }
        }
    }
}
