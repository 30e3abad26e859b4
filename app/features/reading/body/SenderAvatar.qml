import QtQuick
import Vontari

// The sender's round picture: initials on a coloured circle, replaced by the picture from the avatar
// service once it has arrived. A picture that failed is remembered for the whole process and not asked for
// again.
Item {
    id: avatar

    property string email
    property string initials
    property color color: "#175CD3"
    property string baseUrl
    property real radius: 19
    property real fontSize: radius * 0.8

    readonly property string pictureUrl: SenderAvatars.urlFor(baseUrl, email)
    readonly property bool showsPicture: picture.status === SenderAvatarPicture.Ready

    width: 2 * radius
    height: 2 * radius

    Rectangle {
        anchors.fill: parent
        radius: avatar.radius
        color: avatar.color
        visible: !avatar.showsPicture
        Text {
            anchors.centerIn: parent
            text: avatar.initials
            color: "white"
            font.weight: Font.Black
            font.pixelSize: avatar.fontSize
        }
    }

    SenderAvatarPicture {
        id: picture
        objectName: "senderAvatarPicture"
        anchors.fill: parent
        visible: avatar.showsPicture
        source: avatar.pictureUrl.length > 0 && !SenderAvatars.isMissing(avatar.pictureUrl) ? avatar.pictureUrl : ""
        onStatusChanged: if (status === SenderAvatarPicture.Error) SenderAvatars.markMissing(avatar.pictureUrl)
    }
}
