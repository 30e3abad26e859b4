import QtQuick
import QtQuick.Layouts
import Vontari

// Shown instead of the list when the view could not be loaded: the error and "Try again".
ColumnLayout {
    id: column
    property string text: ""
    signal retry()
    spacing: 14
    MaterialIcon {
        Layout.alignment: Qt.AlignHCenter
        name: "cloudOff"
        size: 52
        color: Theme.mutedText
    }
    Text {
        objectName: "listErrorText"
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: 420
        Layout.leftMargin: 24
        Layout.rightMargin: 24
        text: column.text
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        color: Theme.text
        font.pixelSize: 14
    }
    FilledButton {
        objectName: "listRetryButton"
        Layout.alignment: Qt.AlignHCenter
        text: AppTranslation.tr("Try again", "Provo përsëri")
        onClicked: column.retry()
    }
}
