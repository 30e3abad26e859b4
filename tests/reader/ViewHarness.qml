import QtQuick
import QtWebEngine
import Vontari

// One MailHtmlView for the tests, plus a probe that runs a script in the application's isolated world.
Item {
    id: harness
    width: 800
    height: 600

    property string document
    property bool allowRemoteImages: false
    property var probeResult
    property int probes: 0
    readonly property alias view: view

    MailHtmlView {
        id: view
        objectName: "view"
        anchors.fill: parent
        document: harness.document
        allowRemoteImages: harness.allowRemoteImages
    }

    function probe(script) {
        view.webView.runJavaScript(script, WebEngineScript.ApplicationWorld, function (result) {
            harness.probeResult = result
            harness.probes += 1
        })
    }
}
