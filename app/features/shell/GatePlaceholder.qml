import QtQuick
import QtQuick.Controls
import Vontari

// Stands for a screen that is not part of this build yet; it names the gate it stands for.
Item {
    id: page
    objectName: "gatePlaceholder"
    property string gate

    Label {
        anchors.centerIn: parent
        color: Theme.text
        font.pointSize: 20
        text: {
            switch (page.gate) {
            case "signIn": return AppTranslation.tr("Sign in", "Hyr")
            case "appLock": return AppTranslation.tr("App locked", "Aplikacioni është i kyçur")
            case "mailbox": return AppTranslation.tr("Mailbox", "Kutia postare")
            default: return page.gate
            }
        }
    }
}
