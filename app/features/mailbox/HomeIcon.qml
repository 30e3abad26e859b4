import QtQuick
import Vontari

// A small symbol drawn from the system fonts, by name, so that every renderer shows it.
Text {
    id: icon
    property string name: "folder"
    property real size: 18
    font.pixelSize: size
    color: Theme.text
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    text: {
        switch (name) {
        case "inbox": return "\u2709"
        case "allInboxes": return "\u2709"
        case "sent": return "\u27A4"
        case "draft": return "\u270E"
        case "report": return "\u26A0"
        case "delete": return "\u2717"
        case "archive": return "\u25A3"
        case "unread": return "\u25CF"
        case "flag": return "\u2691"
        case "pin": return "\u26B2"
        case "snooze": return "\u263E"
        case "contacts": return "\u263A"
        case "settings": return "\u2699"
        case "logout": return "\u238B"
        case "search": return "\u2315"
        case "refresh": return "\u21BB"
        case "more": return "\u22EE"
        case "menu": return "\u2630"
        case "close": return "\u2715"
        case "check": return "\u2713"
        case "chevron": return "\u25BE"
        case "cloudOff": return "\u2601"
        case "pen": return "\u270E"
        case "plus": return "+"
        case "read": return "\u25CB"
        case "move": return "\u27A6"
        case "block": return "\u2298"
        default: return "\u274F"
        }
    }
}
