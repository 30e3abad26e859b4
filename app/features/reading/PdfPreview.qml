import QtQuick
import QtQuick.Pdf
import Vontari

// A PDF attachment in the PDF viewer, or the failure text when the viewer cannot show it.
Item {
    id: preview
    property url source
    property string documentId

    PdfDocument {
        id: document
        source: preview.source
    }
    // QPdfDocument has an Error enumeration beside Status.Error, so the failure is "any settled state other
    // than Ready" rather than a comparison with PdfDocument.Error.
    readonly property bool ready: document.status === PdfDocument.Ready
    readonly property bool failed: preview.source != "" && !ready && document.status !== PdfDocument.Loading
                                   && document.status !== PdfDocument.Null
                                   && document.status !== PdfDocument.Unloading
    PdfMultiPageView {
        objectName: "pdfPreviewView"
        anchors.fill: parent
        visible: preview.ready
        document: document
    }
    Text {
        objectName: "pdfPreviewFailure"
        visible: preview.failed
        anchors.centerIn: parent
        width: parent.width - 40
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: AppTranslation.tr("This PDF cannot be shown here. Use Open or Save.",
                                "Ky PDF nuk shfaqet dot këtu. Përdor Hap ose Ruaj.")
        color: Theme.text
        font.pixelSize: 15
    }
}
