import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vontari

// The sections of the main settings screen, in their order; each row shows the view model's value and
// forwards the user's choice to it.
ColumnLayout {
    id: sections
    required property SettingsViewModel model
    signal openAccounts()
    signal openSync()
    signal openAbout()
    signal openBlocked()
    signal openSecurity()
    spacing: 24

    SettingsSection {
        objectName: "sectionLanguage"
        title: AppTranslation.tr("Language", "Gjuha")
        LanguageChoice {
            objectName: "languageAuto"
            value: "auto"
            current: sections.model.language
            title: AppTranslation.tr("Automatic", "Automatike")
            subtitle: AppTranslation.tr("Uses Albanian only when the device language is Albanian; otherwise English.",
                                        "Përdor shqip vetëm kur gjuha e pajisjes është shqip; përndryshe anglisht.")
            onChosen: code => sections.model.chooseLanguage(code)
        }
        LanguageChoice {
            objectName: "languageEn"
            value: "en"
            current: sections.model.language
            title: "🇬🇧  English"
            onChosen: code => sections.model.chooseLanguage(code)
        }
        LanguageChoice {
            objectName: "languageSq"
            value: "sq"
            current: sections.model.language
            title: "🇦🇱  Shqip"
            onChosen: code => sections.model.chooseLanguage(code)
        }
    }

    SettingsSection {
        title: AppTranslation.tr("Accounts", "Llogaritë")
        SettingsEntryRow {
            objectName: "settingsAccounts"
            icon: "people"
            title: AppTranslation.tr("Accounts", "Llogaritë")
            subtitle: AppTranslation.tr("Add, remove and manage email accounts.",
                                        "Shto, hiq dhe menaxho llogaritë e email-it.")
            onClicked: sections.openAccounts()
        }
    }

    SettingsSection {
        title: AppTranslation.tr("Notifications", "Njoftimet")
        SettingsSwitchRow {
            switchName: "notificationsEnabled"
            title: AppTranslation.tr("Notifications", "Njoftimet")
            subtitle: AppTranslation.tr("Enable notifications for new emails.",
                                        "Aktivizo njoftimet për email-et e reja.")
            checked: sections.model.notificationsEnabled
            onToggled: on => sections.model.setNotification("enabled", on)
        }
        SettingsSwitchRow {
            switchName: "notificationSound"
            enabled: sections.model.notificationsEnabled
            title: AppTranslation.tr("Sound", "Tingulli")
            subtitle: AppTranslation.tr("Play the desktop's new-mail sound with a notification.",
                                        "Luaj tingullin e postës së re me njoftimin.")
            checked: sections.model.notificationSound
            onToggled: on => sections.model.setNotification("sound", on)
        }
        SettingsSwitchRow {
            switchName: "notificationPreview"
            enabled: sections.model.notificationsEnabled
            title: AppTranslation.tr("Message preview", "Pamja paraprake e mesazhit")
            subtitle: AppTranslation.tr("Show the sender and subject in the notification.",
                                        "Shfaq dërguesin dhe subjektin në njoftim.")
            checked: sections.model.notificationPreview
            onToggled: on => sections.model.setNotification("preview", on)
        }
        SettingsSwitchRow {
            switchName: "notificationBadge"
            enabled: sections.model.notificationsEnabled
            title: AppTranslation.tr("App badge", "Shenja e aplikacionit")
            subtitle: AppTranslation.tr("Show the unread count on the tray icon.",
                                        "Shfaq numrin e të palexuarave te ikona në shiritin e sistemit.")
            checked: sections.model.notificationBadge
            onToggled: on => sections.model.setNotification("badge", on)
        }
    }

    SettingsSection {
        title: AppTranslation.tr("Synchronization", "Sinkronizimi")
        SettingsEntryRow {
            objectName: "settingsSync"
            icon: "refresh"
            title: AppTranslation.tr("Sync & background", "Sinkronizimi dhe sfondi")
            subtitle: AppTranslation.tr("Polling interval, background sync and quiet hours.",
                                        "Intervali i kontrollit, sinkronizimi në sfond dhe orari i qetësisë.")
            onClicked: sections.openSync()
        }
    }

    SwipeOptions {
        model: sections.model
    }

    SettingsSection {
        title: AppTranslation.tr("Appearance", "Pamja")
        SettingsChoiceRow {
            comboName: "themeChoice"
            title: AppTranslation.tr("Theme", "Tema")
            choices: [
                { value: "system", label: AppTranslation.tr("System", "Sistemi") },
                { value: "light", label: AppTranslation.tr("Light", "E çelët") },
                { value: "dark", label: AppTranslation.tr("Dark", "E errët") },
                { value: "amoled", label: "AMOLED" }
            ]
            value: sections.model.theme
            onChosen: value => sections.model.chooseTheme(value)
        }
    }

    PrivacyOptions {
        model: sections.model
        onOpenSecurity: sections.openSecurity()
    }

    SettingsSection {
        title: AppTranslation.tr("Blocked senders", "Dërguesit e bllokuar")
        SettingsEntryRow {
            objectName: "settingsBlocked"
            icon: "block"
            title: AppTranslation.tr("Blocked senders", "Dërguesit e bllokuar")
            subtitle: AppTranslation.tr("Their emails go straight to Spam.",
                                        "Email-et e tyre shkojnë direkt te Spam.")
            onClicked: sections.openBlocked()
        }
    }

    SettingsSection {
        title: AppTranslation.tr("About", "Rreth aplikacionit")
        SettingsEntryRow {
            objectName: "settingsAbout"
            icon: "mail"
            title: AppTranslation.tr("About Vontari Mail", "Rreth Vontari Mail")
            subtitle: sections.model.aboutSubtitle
            onClicked: sections.openAbout()
        }
    }
}
