import QtQuick
import QtQuick.Layouts
import Vontari

// The privacy section: the reader's switches, usage reports and the way to the client's security.
SettingsSection {
    id: section
    required property SettingsViewModel model
    signal openSecurity()
    title: AppTranslation.tr("Privacy & security", "Privatësia dhe siguria")

    SettingsSwitchRow {
        switchName: "blockRemoteImages"
        title: AppTranslation.tr("Block remote images", "Blloko imazhet në distancë")
        subtitle: AppTranslation.tr("Remote images stay blocked until you allow them for a message.",
                                    "Imazhet në distancë qëndrojnë të bllokuara derisa t’i lejosh për një mesazh.")
        checked: section.model.blockRemoteImages
        onToggled: on => section.model.setPrivacy("blockRemoteImages", on)
    }
    SettingsSwitchRow {
        switchName: "blockTrackingPixels"
        title: AppTranslation.tr("Block tracking pixels", "Blloko pikselët gjurmues")
        checked: section.model.blockTrackingPixels
        onToggled: on => section.model.setPrivacy("blockTrackingPixels", on)
    }
    SettingsSwitchRow {
        switchName: "confirmExternalLinks"
        title: AppTranslation.tr("Confirm external links", "Konfirmo lidhjet e jashtme")
        checked: section.model.confirmExternalLinks
        onToggled: on => section.model.setPrivacy("confirmExternalLinks", on)
    }
    SettingsSwitchRow {
        switchName: "shareUsageData"
        title: AppTranslation.tr("Share usage data", "Ndaj të dhënat e përdorimit")
        subtitle: AppTranslation.tr("Send start-up, usage and error reports without personal data to the provider.",
                                    "Dërgo te ofruesi raporte nisjeje, përdorimi dhe gabimesh pa të dhëna personale.")
        checked: section.model.shareUsageData
        onToggled: on => section.model.setPrivacy("shareUsageData", on)
    }
    SettingsEntryRow {
        objectName: "settingsSecurity"
        visible: section.model.securityPage !== ""
        icon: "settings"
        title: AppTranslation.tr("Client security", "Siguria e klientit")
        subtitle: AppTranslation.tr("PIN lock, auto-lock and notification privacy.",
                                    "PIN, kyçje automatike dhe privatësia e njoftimeve.")
        onClicked: section.openSecurity()
    }
}
