import QtQuick
import QtQuick.Layouts
import Vontari

// The full-window sign-in screen. From 900 pixels of width the hero panel fills the left part and the
// form the right; narrower, the form stands alone with the logo above its title.
Item {
    id: page
    objectName: "loginPage"
    required property VontariMailApp app
    readonly property LoginViewModel vm: model
    readonly property bool wide: model.isWideLayout(width)
    signal loggedIn()

    LoginViewModel {
        id: model
        app: page.app
        onLoggedIn: page.loggedIn()
    }
    Component.onCompleted: model.start()

    RowLayout {
        anchors.fill: parent
        spacing: 0
        LoginHero {
            visible: page.wide
            Layout.fillHeight: true
            Layout.preferredWidth: page.width * 0.55
            logoUrl: model.heroLogoUrl
            logoFallback: model.heroLogoFallback
            appTitle: model.appTitle
            headline: model.headline
            tagline: model.tagline
        }
        LoginForm {
            objectName: "loginForm"
            Layout.fillWidth: true
            Layout.fillHeight: true
            vm: model
            showLogo: !page.wide
        }
    }
}
