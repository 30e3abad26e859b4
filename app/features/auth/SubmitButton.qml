import QtQuick
import QtQuick.Controls
import Vontari

// The forms' full-width filled button; while busy it is disabled and shows a small spinner instead of
// its text.
Button {
    id: control
    property bool busy: false
    enabled: !busy
    implicitHeight: 56

    background: Rectangle {
        radius: 16
        color: control.enabled || control.busy
               ? (control.down ? Qt.darker(Theme.primary, 1.15) : Theme.primary)
               : Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.35)
        opacity: control.busy ? 0.8 : 1
        Behavior on color { ColorAnimation { duration: Theme.animationMs } }
    }
    contentItem: Item {
        implicitHeight: 24
        Text {
            anchors.fill: parent
            visible: !control.busy
            text: control.text
            font.pixelSize: 16
            font.weight: Font.DemiBold
            color: "white"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        Spinner {
            objectName: "submitSpinner"
            anchors.centerIn: parent
            visible: control.busy
            color: "white"
        }
    }
}
