import QtQuick
import QtQuick.Controls
import QtWebEngine
import Vontari

// One message document in the embedded web view. Page scripts are off; the link-and-scroll and fit scripts
// run in the application's isolated world. Every request passes the controller's interceptor, every
// navigation is refused (links come out as link(url, text), with the text the link shows), pop-ups are denied. When the view fails, the
// fallback component (the native rendering) is shown instead.
// Whether the web view may be used at all: MailHtmlSupport.isSupported (false in headless test runs).
Item {
    id: root

    property string document
    property real topInset: 0
    property bool allowRemoteImages: false
    property Component fallback

    signal link(url url, string text)
    signal scrolled(real offset)
    signal documentLoaded()

    property bool ready: false
    property bool failed: false
    property int loadCount: 0
    readonly property alias controller: controller
    readonly property alias webView: web

    MailHtmlViewController {
        id: controller
        objectName: "mailHtmlViewController"
        allowRemoteImages: root.allowRemoteImages
        onScrolled: offset => root.scrolled(offset)
        onLinkActivated: (url, text) => root.link(url, text)
    }

    function _fail(error) {
        controller.logFailure(error)
        failed = true
    }

    function _load() {
        if (!controller.fitsView(document)) {
            _fail("the document is too large for the web view")
            return
        }
        controller.allowRemoteImages = root.allowRemoteImages
        controller.expectDocumentLoad()
        web.loadHtml(document)
    }

    function _run(script) {
        web.runJavaScript(script, WebEngineScript.ApplicationWorld)
    }

    function _applyInset() {
        _run(controller.insetScript(topInset))
    }

    function _fitLater() {
        _applyInset()
        _run(controller.fitScript())
        fitAt600.restart()
        fitAt1800.restart()
    }

    Timer { id: fitAt600; interval: 600; onTriggered: root._run(controller.fitScript()) }
    Timer { id: fitAt1800; interval: 1800; onTriggered: root._run(controller.fitScript()) }

    onTopInsetChanged: if (ready && !failed) _applyInset()
    onDocumentChanged: if (ready && !failed) Qt.callLater(_load)

    WebEngineView {
        id: web
        objectName: "mailHtmlWebView"
        anchors.fill: parent
        visible: root.ready && !root.failed
        profile: controller.profile

        settings.javascriptEnabled: false
        settings.javascriptCanOpenWindows: false
        settings.javascriptCanAccessClipboard: false
        settings.javascriptCanPaste: false
        settings.localStorageEnabled: false
        settings.localContentCanAccessRemoteUrls: false
        settings.localContentCanAccessFileUrls: false
        settings.pluginsEnabled: false
        settings.pdfViewerEnabled: false
        settings.webGLEnabled: false
        settings.autoLoadIconsForPage: false
        settings.hyperlinkAuditingEnabled: false
        settings.dnsPrefetchEnabled: false
        settings.errorPageEnabled: false
        settings.focusOnNavigationEnabled: false
        settings.playbackRequiresUserGesture: true
        settings.webRTCPublicInterfacesOnly: true

        onNavigationRequested: request => {
            const linkClicked = request.navigationType === WebEngineNavigationRequest.LinkClickedNavigation
            if (controller.acceptNavigation(request.url, linkClicked, request.isMainFrame))
                request.accept()
            else
                request.reject()
        }
        // Pop-ups are denied: the request is never opened anywhere.
        onNewWindowRequested: request => {}
        onJavaScriptConsoleMessage: (level, message, lineNumber, sourceID) => controller.handleConsoleMessage(message)
        onJavaScriptDialogRequested: request => {
            request.accepted = true
            request.dialogReject()
            controller.refuseDialog()
        }
        onAuthenticationDialogRequested: request => {
            request.accepted = true
            request.dialogReject()
        }
        onFileDialogRequested: request => {
            request.accepted = true
            request.dialogReject()
        }
        onFeaturePermissionRequested: (securityOrigin, feature) => grantFeaturePermission(securityOrigin, feature, false)
        onRenderProcessTerminated: (terminationStatus, exitCode) => root._fail("render process ended (" + exitCode + ")")
        onLoadingChanged: info => {
            if (info.status === WebEngineView.LoadSucceededStatus) {
                root._run(controller.linkAndScrollScript())
                root._fitLater()
                root.loadCount += 1
                root.documentLoaded()
            } else if (info.status === WebEngineView.LoadFailedStatus && String(info.url).startsWith("data:")
                       && info.errorCode !== -3) {
                root._fail(info.errorString)
            }
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: !root.ready && !root.failed
        visible: running
    }

    Loader {
        anchors.fill: parent
        active: root.failed && root.fallback !== null
        sourceComponent: root.fallback
    }

    Component.onCompleted: {
        _load()
        ready = true
    }
}
