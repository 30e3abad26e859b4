import QtQuick
import Vontari

Rectangle {
    implicitHeight: 1
    color: Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.1)
}
