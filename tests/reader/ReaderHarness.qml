import QtQuick
import QtWebEngine
import Vontari

// A MailHtmlReader for the tests, plus a probe into its web view's isolated world.
Item {
    id: harness
    width: 900
    height: 700

    property string html
    property string plainText
    property string messageKey: "a@example.com::inbox::1"
    property bool blockRemoteImages: true
    property bool useWebView: true
    property var probeResult
    property int probes: 0
    readonly property alias reader: reader

    Rectangle { anchors.fill: parent; color: "#F6F7FB" }

    MailHtmlReaderModel {
        id: readerModel
        objectName: "mailHtmlReaderModel"
        html: harness.html
        plainText: harness.plainText
        messageKey: harness.messageKey
        blockRemoteImages: harness.blockRemoteImages
        blockTrackingPixels: true
        useWebView: harness.useWebView
        albanian: AppTranslation.albanian
    }

    MailHtmlReader {
        id: reader
        objectName: "reader"
        anchors.fill: harness.useWebView ? parent : undefined
        anchors.margins: 12
        width: parent.width - 24
        model: readerModel
        compactToolbar: true
    }

    function webView() {
        const loader = reader.children.length ? findLoader(reader) : null
        return loader && loader.item ? loader.item : null
    }
    function findLoader(item) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (child.objectName === "readerWebLoader")
                return child
            const found = findLoader(child)
            if (found)
                return found
        }
        return null
    }
    function probe(script) {
        webView().webView.runJavaScript(script, WebEngineScript.ApplicationWorld, function (result) {
            harness.probeResult = result
            harness.probes += 1
        })
    }
}
