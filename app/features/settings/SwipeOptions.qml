import QtQuick
import QtQuick.Layouts
import Vontari

// The swipe section: what each of the four swipes on a message row does.
SettingsSection {
    id: section
    required property SettingsViewModel model
    title: AppTranslation.tr("Swipe options", "Opsionet e rrëshqitjes")

    Text {
        objectName: "swipeNote"
        Layout.fillWidth: true
        Layout.margins: 16
        Layout.bottomMargin: 4
        text: AppTranslation.tr("Short swipe: a little. Long swipe: past the middle of the row.",
                                "Swipe i shkurtër: pak. Swipe i gjatë: përtej mesit të rreshtit.")
        wrapMode: Text.WordWrap
        font.pixelSize: 13
        color: Theme.mutedText
    }
    SettingsChoiceRow {
        comboName: "swipeRightShort"
        title: AppTranslation.tr("Right - short", "Djathtas - i shkurtër")
        choices: section.model.swipeChoices
        value: section.model.rightShort
        onChosen: value => section.model.setSwipe("rightShort", value)
    }
    SettingsChoiceRow {
        comboName: "swipeRightLong"
        title: AppTranslation.tr("Right - long", "Djathtas - i gjatë")
        choices: section.model.swipeChoices
        value: section.model.rightLong
        onChosen: value => section.model.setSwipe("rightLong", value)
    }
    SettingsChoiceRow {
        comboName: "swipeLeftShort"
        title: AppTranslation.tr("Left - short", "Majtas - i shkurtër")
        choices: section.model.swipeChoices
        value: section.model.leftShort
        onChosen: value => section.model.setSwipe("leftShort", value)
    }
    SettingsChoiceRow {
        comboName: "swipeLeftLong"
        title: AppTranslation.tr("Left - long", "Majtas - i gjatë")
        choices: section.model.swipeChoices
        value: section.model.leftLong
        onChosen: value => section.model.setSwipe("leftLong", value)
    }
}
